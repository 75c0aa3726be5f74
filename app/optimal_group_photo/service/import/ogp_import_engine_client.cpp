#include "optimal_group_photo/service/import/ogp_import_engine_client.h"

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/engine_group_photo_import_api.h"

namespace {

template <class Item>
QCoro::Task<bool> ogpReadStream(EngineStream<Item> stream, std::function<bool(const Item&)> onItem) {
  while (true) {
    auto reading = stream.next();
    std::optional<Item> item = co_await reading;
    if (!item) co_return true;
    if (!onItem(*item)) {
      stream.cancel();
      co_return false;
    }
  }
}

}  // namespace

EngineHeldResultLock& OgpImportEngineClient::heldResultLock() { return _client->heldResultLock(EngineHeldSlot::preview); }

QCoro::Task<bool> OgpImportEngineClient::streamImportBatch(std::vector<bridge::OgpImportPipelineImageInput> inputs,
                                                           bool detectClosedEyes, double faceQualityThreshold,
                                                           ImportItemHandler onItem) {
  auto stream = EngineGroupPhotoImportApi(*_client).ogpRunImportPipelineBatchWithProgress(inputs, detectClosedEyes,
                                                                                          faceQualityThreshold);
  auto reading = ogpReadStream(std::move(stream), std::move(onItem));
  co_return co_await reading;
}

QCoro::Task<bridge::OgpImportPipelineBatchOutput> OgpImportEngineClient::takeImportBatch() {
  EngineGroupPhotoImportApi api(*_client);
  auto taking = api.ogpTakeImportPipelineBatchResult();
  co_return co_await taking;
}

QCoro::Task<bool> OgpImportEngineClient::streamClustering(std::vector<bridge::ImageFaceResult> results,
                                                          ClusterItemHandler onItem) {
  auto stream = EngineFaceClusterApi(*_client).clusterFromPreparedImageResults(results, kSimilarityThreshold);
  auto reading = ogpReadStream(std::move(stream), std::move(onItem));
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
