// The engine's face clustering calls: face avatars, one by one or in batches.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <bridge/records/face.h>
#include <bridge/records/face_avatar.h>
#include <bridge/records/progress.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"

class EngineApiClient;

// The five landmark points of a stored face; every coordinate is absent when the face has none. The
// engine places the avatar by them only when all ten are present. Designated initialisers may name any
// subset.
struct FaceAvatarLandmarks {
  std::optional<float> leftEyeX{};
  std::optional<float> leftEyeY{};
  std::optional<float> rightEyeX{};
  std::optional<float> rightEyeY{};
  std::optional<float> noseX{};
  std::optional<float> noseY{};
  std::optional<float> leftMouthX{};
  std::optional<float> leftMouthY{};
  std::optional<float> rightMouthX{};
  std::optional<float> rightMouthY{};
};

// Calls on the client; each sends its arguments before it returns. All may fail with the engine's text.
class APP_EXPORT EngineFaceClusterApi {
 public:
  // Side of a single avatar, in pixels.
  static constexpr uint32_t kAvatarOutputSize = 256;

  explicit EngineFaceClusterApi(EngineApiClient& client) : _client(&client) {}

  // A square JPEG avatar around the face box (photo pixels), kAvatarOutputSize on a side.
  QCoro::Task<QByteArray> extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                            const FaceAvatarLandmarks& landmarks = {});
  // Crops every item in parallel and streams its progress; once the stream has ended,
  // getLastFaceAvatarBatchResult takes the avatars. wideCrop selects the wider crop of exported avatars.
  EngineStream<bridge::FaceAvatarBatchProgress> extractFaceAvatarsBatch(
      const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop);
  // One JPEG per item of the last batch, in item order, empty where a crop failed; the engine gives them
  // up, so a second call fails.
  QCoro::Task<QList<QByteArray>> getLastFaceAvatarBatchResult();

 private:
  EngineApiClient* _client;
};

// The same calls on the process-wide client. Before initEngineLib each throws EngineStateError at once
// and sends nothing.
namespace EngineApi {

APP_EXPORT QCoro::Task<QByteArray> extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                                     const FaceAvatarLandmarks& landmarks = {});
APP_EXPORT EngineStream<bridge::FaceAvatarBatchProgress> extractFaceAvatarsBatch(
    const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop);
APP_EXPORT QCoro::Task<QList<QByteArray>> getLastFaceAvatarBatchResult();

}  // namespace EngineApi
