/*
 * Forwards the import's engine requests to short-lived API wrappers around the one bridge client.
 * A streaming call opens the stream, lets ogpReadEngineStream feed its items to the handler and
 * returns that reader's answer; the matching take call then fetches the result the engine holds.
 * None of these methods acquires the held-result lock, so the caller must hold it from the start
 * of a stream until its take is done.
 */
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/engine_group_photo_import_api.h"
#include "optimal_group_photo/service/import/ogp_engine_stream_read.h"

// Import batches and cluster results share the preview slot's lock, so an import and a
// re-clustering wait for each other.
EngineHeldResultLock& OgpImportEngineClient::heldResultLock() { return _client->heldResultLock(EngineHeldSlot::preview); }

QCoro::Task<bool> OgpImportEngineClient::streamImportBatch(std::vector<bridge::OgpImportPipelineImageInput> inputs,
                                                           bool detectClosedEyes, double faceQualityThreshold,
                                                           ImportItemHandler onItem) {
  auto stream = EngineGroupPhotoImportApi(*_client).ogpRunImportPipelineBatchWithProgress(inputs, detectClosedEyes,
                                                                                          faceQualityThreshold);
  auto reading = ogpReadEngineStream(std::move(stream), std::move(onItem));
  co_return co_await reading;
}

QCoro::Task<bridge::OgpImportPipelineBatchOutput> OgpImportEngineClient::takeImportBatch() {
  // A named local stays in the coroutine frame until the awaited call has finished.
  EngineGroupPhotoImportApi api(*_client);
  auto taking = api.ogpTakeImportPipelineBatchResult();
  co_return co_await taking;
}

QCoro::Task<bool> OgpImportEngineClient::streamClustering(std::vector<bridge::ImageFaceResult> results,
                                                          ClusterItemHandler onItem) {
  // The threshold is the class constant, so callers of this method cannot choose another one.
  auto stream = EngineFaceClusterApi(*_client).clusterFromPreparedImageResults(results, kSimilarityThreshold);
  auto reading = ogpReadEngineStream(std::move(stream), std::move(onItem));
  co_return co_await reading;
}

QCoro::Task<bridge::ClusterResult> OgpImportEngineClient::takeClusterResult() {
  EngineFaceClusterApi api(*_client);
  auto taking = api.getLastClusterResult();
  co_return co_await taking;
}

QCoro::Task<> OgpImportEngineClient::cancelImportTasks() {
  EngineGroupPhotoImportApi api(*_client);
  auto cancelling = api.cancelOgpImportTasks();
  co_await cancelling;
}

QCoro::Task<> OgpImportEngineClient::cancelFaceTasks() {
  EngineFaceClusterApi api(*_client);
  auto cancelling = api.cancelAllFaceTasks();
  co_await cancelling;
}
