/*
 * Carries the roster's engine requests to the bridge services and returns their answers as
 * coroutines. Most methods make a service on the borrowed client and await one call, with the
 * service held in the coroutine frame until the answer arrives. The face pipeline is the
 * exception: it takes the lock on the held result, reads the progress stream to its end and then
 * fetches the result. The client is not owned and must outlive this object and its running tasks.
 */
#include "group_photo_roster/controller/gpr_detail_engine.h"

#include "bridge_client/engine_image_tools_api.h"
#include "service/native/face_avatar_batch.h"
#include "service/native/face_cluster_service.h"

GprDetailEngine::~GprDetailEngine() = default;

GprFacePipelineRequest gprSinglePhotoFaceRequest(QStringList paths) {
  GprFacePipelineRequest request;
  request.paths = std::move(paths);
  request.similarityThreshold = 0.9;
  request.singlePersonPhotos = true;
  request.options.enableSaliencyDetection = false;
  request.options.useWholeImageIfNoFace = true;
  request.options.faceQualityThreshold = 0.4F;
  return request;
}

QCoro::Task<bridge::ImageDimensions> GprDetailEngineClient::imageDimensions(QString path) {
  EngineImageToolsApi api(*_client);
  co_return co_await api.getImageDimensions(path);
}

QCoro::Task<> GprDetailEngineClient::cancelAllFaceTasks() {
  // The count of stopped tasks is of no use to the roster.
  (void)co_await FaceClusterService(*_client).cancelAllFaceTasks();
}

// Both arguments are taken by value, so they live in the frame for as long as the stream is read.
QCoro::Task<std::optional<bridge::ClusterResult>> GprDetailEngineClient::runFacePipeline(GprFacePipelineRequest request,
                                                                                         GprFacePipelineCalls calls) {
  const FaceClusterService service(*_client);
  auto locking = service.lockHeldResult();
  // The lock is taken before the run starts and the guard lives until the return. Released
  // earlier, another run that takes the same lock could replace the held result before it is
  // fetched.
  EngineHeldResultLock::Guard heldResult = co_await locking;
  EngineStream<bridge::ClusterProgress> stream = service.clusterWithProgress(
      request.paths, request.singlePersonPhotos, request.similarityThreshold, request.options);
  // Handed over before the first item is awaited, so the caller can cancel a run that has not
  // reported yet. The callback has its own copy of the stream and does not refer to this frame.
  calls.streamStarted([stream]() mutable { stream.cancel(); });
  while (true) {
    auto next = stream.next();
    const std::optional<bridge::ClusterProgress> item = co_await next;
    // An empty item marks the end of the stream, not a failure.
    if (!item) break;
    if (!calls.onItem(*item)) {
      stream.cancel();
      co_return std::nullopt;
    }
  }
  // A cancel may arrive after the last item, when onItem is no longer asked, so the caller is
  // asked once more before the fetch.
  if (!calls.stillWanted()) co_return std::nullopt;
  auto fetching = service.getLastClusterResult();
  bridge::ClusterResult result = co_await fetching;
  co_return result;
}

QCoro::Task<bridge::GprCropRegionJpegResult> GprDetailEngineClient::cropRegionToJpeg(QString path, QRectF region,
                                                                                   QString outputPath,
                                                                                   std::uint8_t quality) {
  EngineImageToolsApi api(*_client);
  // The region is held in doubles and the call takes floats, hence the casts.
  co_return co_await api.cropImageRegionToJpeg(path, static_cast<float>(region.x()), static_cast<float>(region.y()),
                                               static_cast<float>(region.width()), static_cast<float>(region.height()),
                                               outputPath, quality);
}

QCoro::Task<QList<QStringList>> GprDetailEngineClient::recogniseTexts(
    QStringList paths, bool fastOcr, std::function<void(const bridge::OcrBatchProgress&)> onProgress) {
  const FaceClusterService service(*_client);
  co_return co_await service.ocrDetectBatch(fastOcr, std::move(paths), std::move(onProgress));
}

QCoro::Task<QList<QByteArray>> GprDetailEngineClient::cropAvatars(std::vector<bridge::FaceAvatarBatchItem> items,
                                                                  std::function<void(int done, int total)> onProgress) {
  // The options are named, not a temporary of the awaited expression: GCC 12 destroys such a temporary twice.
  const FaceAvatarBatchOptions options{std::move(onProgress), _client};
  // The options stay in this frame until the cropping has finished.
  auto cropping = extractFaceAvatarsBatch(std::move(items), true, options);
  co_return co_await std::move(cropping);
}
