#include "bridge_client/engine_face_cluster_api.h"

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

namespace {

// A flag of the batch call that the engine reserves; always false.
constexpr bool kAvatarBatchReservedFlag = false;

}  // namespace

QCoro::Task<QByteArray> EngineFaceClusterApi::extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                                                const FaceAvatarLandmarks& landmarks) {
  const auto& l = landmarks;
  return EngineResults::asByteArray(_client->call<std::vector<uint8_t>>(
      FunctionId::extract_face_avatar, imagePath.toStdString(), box, l.leftEyeX, l.leftEyeY, l.rightEyeX,
      l.rightEyeY, l.noseX, l.noseY, l.leftMouthX, l.leftMouthY, l.rightMouthX, l.rightMouthY,
      std::optional<uint32_t>(kAvatarOutputSize)));
}

EngineStream<bridge::FaceAvatarBatchProgress> EngineFaceClusterApi::extractFaceAvatarsBatch(
    const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop) {
  return _client->callStream<bridge::FaceAvatarBatchProgress>(FunctionId::extract_face_avatars_batch, items,
                                                              kAvatarBatchReservedFlag, wideCrop, kStreamSink);
}

QCoro::Task<QList<QByteArray>> EngineFaceClusterApi::getLastFaceAvatarBatchResult() {
  return EngineResults::asByteArrays(
      _client->call<std::vector<std::vector<uint8_t>>>(FunctionId::get_last_face_avatar_batch_result));
}

namespace EngineApi {
namespace {

// Throws EngineStateError before initEngineLib.
EngineFaceClusterApi api() { return EngineFaceClusterApi(engineClient()); }

}  // namespace

QCoro::Task<QByteArray> extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                          const FaceAvatarLandmarks& landmarks) {
  return api().extractFaceAvatar(imagePath, box, landmarks);
}

EngineStream<bridge::FaceAvatarBatchProgress> extractFaceAvatarsBatch(
    const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop) {
  return api().extractFaceAvatarsBatch(items, wideCrop);
}

QCoro::Task<QList<QByteArray>> getLastFaceAvatarBatchResult() { return api().getLastFaceAvatarBatchResult(); }

}  // namespace EngineApi
