/*
 * Streams the photos' faces to the engine for grouping, then fetches the finished result in a
 * second call. The held-result lock spans both calls, so no other holder of that lock can come
 * between them. Failures leave a reason on the session's sink and give none; a cancel gives none
 * without a reason.
 */
#include "optimal_group_photo/service/import/ogp_image_import_cluster_step.h"

#include "optimal_group_photo/service/import/ogp_cluster_progress_count.h"
#include "optimal_group_photo/service/import/ogp_import_no_face_message.h"
#include "optimal_group_photo/service/import/ogp_same_spot_clusters.h"
#include "service/error_format.h"

namespace {

QString ogpClusterCountText(std::uint64_t current, std::uint64_t total) {
  return QStringLiteral("正在分类人脸（%1/%2）").arg(current).arg(total);
}

}  // namespace

QCoro::Task<std::optional<bridge::ClusterResult>> OgpImageImportClusterStep::run(
    std::vector<bridge::ImageFaceResult> analyzed, std::vector<bridge::ImageFaceResult> toCluster,
    OgpImageImportSession& session) {
  OgpImportProgressSink& progress = session.progress();
  progress.setPhaseMessage(QStringLiteral("正在分类人脸"));
  auto locking = _engine->heldResultLock().acquire();
  EngineHeldResultLock::Guard guard = co_await locking;
  QString lastText;
  try {
    auto streaming = _engine->streamClustering(std::move(toCluster), [&](const bridge::ClusterProgress& item) {
      if (session.isCancelled()) return false;
      if (const auto count = ogpClusterProgressCount(item)) {
        // lastText holds back repeats, so two events that both read 3/10 set the phase message
        // once.
        const QString text = ogpClusterCountText(count->first, count->second);
        if (text != lastText) progress.setPhaseMessage(text);
        lastText = text;
      }
      return true;
    });
    const bool finished = co_await streaming;
    if (!finished) co_return std::nullopt;
  } catch (const std::exception& error) {
    progress.setFailureReason(QStringLiteral("按人物整理照片失败：") + errorOwnText(error));
    co_return std::nullopt;
  }
  // A cancel can also arrive after the last progress event, when the stream's callback no longer
  // tests for it.
  if (session.isCancelled()) co_return std::nullopt;
  bridge::ClusterResult result;
  try {
    auto taking = _engine->takeClusterResult();
    result = co_await taking;
  } catch (const std::exception&) {
    progress.setFailureReason(QStringLiteral("整理结果读取失败，请稍后重试"));
    co_return std::nullopt;
  }
  // The result is now a local copy, so others may use the engine while it is checked and joined.
  guard.release();
  if (!result.success) {
    progress.setFailureReason(result.error_message && !result.error_message->empty()
                                  ? QString::fromStdString(*result.error_message)
                                  : QStringLiteral("按人物整理照片失败"));
    co_return std::nullopt;
  }
  // A successful run without faces still ends the import; the analysed photos serve to word the
  // reason.
  if (result.total_faces == 0) {
    progress.setFailureReason(explainOgpImportNoFaces(analyzed));
    co_return std::nullopt;
  }
  ogpJoinSameSpotClusters(result);
  co_return result;
}
