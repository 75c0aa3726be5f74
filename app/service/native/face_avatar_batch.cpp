/*
 * Runs one crop job in two steps: the progress stream is read to its end, and only then are the
 * crops that the engine holds fetched and counted.
 */
#include "service/native/face_avatar_batch.h"

#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/engine_lib.h"
#include "utils/app_clock.h"

FaceAvatarBatchCountError::FaceAvatarBatchCountError(qsizetype expected, qsizetype actual)
    : std::runtime_error(QStringLiteral("头像批量数量异常: 期望 %1 实际 %2").arg(expected).arg(actual).toStdString()) {}

namespace {

// Takes the stream by value: dropping it releases the subscription, also when reading ends in an error.
QCoro::Task<> readAvatarProgress(EngineStream<bridge::FaceAvatarBatchProgress> stream,
                                 const FaceAvatarBatchOptions& options) {
  // The clock stays null without a callback; the loop then skips sleepFor, so the null pointer is
  // never used.
  const std::shared_ptr<AppClock> clock = options.onProgress ? systemAppClock() : nullptr;
  while (std::optional<bridge::FaceAvatarBatchProgress> item = co_await stream.next()) {
    if (!options.onProgress) continue;
    options.onProgress(static_cast<int>(item->done), static_cast<int>(item->total));
    co_await clock->sleepFor(0);  // lets a progress dialog repaint between items
  }
}

}  // namespace

QCoro::Task<QList<QByteArray>> extractFaceAvatarsBatch(std::vector<bridge::FaceAvatarBatchItem> items, bool wideCrop,
                                                       FaceAvatarBatchOptions options) {
  if (items.empty()) co_return {};
  EngineFaceClusterApi api(options.client != nullptr ? *options.client : engineClient());
  // The reader keeps a reference to options, which is valid because this coroutine owns them and
  // awaits the reader to its end.
  co_await readAvatarProgress(api.extractFaceAvatarsBatch(items, wideCrop), options);
  auto fetching = api.getLastFaceAvatarBatchResult();
  QList<QByteArray> crops = co_await std::move(fetching);
  const auto expected = static_cast<qsizetype>(items.size());
  // Three items and two crops raise the error with 3 and 2; unchecked, a caller that pairs crops
  // with items by position could show the wrong face.
  if (crops.size() != expected) throw FaceAvatarBatchCountError(expected, crops.size());
  co_return crops;
}
