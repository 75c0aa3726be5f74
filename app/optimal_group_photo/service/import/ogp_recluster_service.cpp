/*
 * Groups a project's faces anew from stored embeddings, without analysing the photos again.
 * reclusterFromCachedFaces reads photos and faces, rebuilds engine results from them, has cluster
 * run the engine under its lock, and lets save replace the stored grouping in one transaction.
 * Cancellation is asked for between the steps and for each stream item, and a cancel or a failed
 * grouping ends in false.
 */
#include "optimal_group_photo/service/import/ogp_recluster_service.h"

#include <atomic>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/service/import/ogp_cluster_progress_count.h"
#include "optimal_group_photo/service/import/ogp_image_import_session.h"
#include "optimal_group_photo/service/import/ogp_import_face_results.h"
#include "optimal_group_photo/service/import/ogp_replacement_remap.h"
#include "optimal_group_photo/service/import/ogp_same_spot_clusters.h"

namespace {

// The stream fills the bar from 0.12 to 0.70: at half the count it shows 0.5 * 0.58 + 0.12 = 0.41.
// The caller reports 0.12 before it and 0.74 after it, so the bar does not step back between these
// stages.
constexpr double kOgpReclusterStreamStart = 0.12;
constexpr double kOgpReclusterStreamSpan = 0.58;

// Throwing leaves the write before its commit; save catches this type and returns false.
void ogpReclusterAbortIf(const std::atomic<bool>& cancelled) {
  if (cancelled.load()) throw OgpImageImportAbort();
}

}  // namespace

OgpReclusterService::OgpReclusterService(AppDatabase& database, OgpImportEngine& engine, std::shared_ptr<AppClock> clock)
    : _database(&database), _engine(&engine), _clock(std::move(clock)) {}

// isCancelled and onProgress are references, so the caller must keep both alive until the task
// ends; reclusterFromCachedFaces does so by awaiting it with both in its own frame.
QCoro::Task<std::optional<bridge::ClusterResult>> OgpReclusterService::cluster(
    std::vector<bridge::ImageFaceResult> results, const std::function<bool()>& isCancelled,
    const OgpProgressCallback& onProgress) {
  auto locking = _engine->heldResultLock().acquire();
  // The guard lives until the coroutine ends and so covers both the stream and the take. Released
  // in between, another run could replace the result the engine holds.
  EngineHeldResultLock::Guard guard = co_await locking;
  try {
    auto streaming = _engine->streamClustering(std::move(results), [&](const bridge::ClusterProgress& item) {
      if (isCancelled()) return false;
      // An item that carries no count leaves the bar and the text as they are.
      if (const auto count = ogpClusterProgressCount(item)) {
        const double fraction = static_cast<double>(count->first) / static_cast<double>(count->second);
        onProgress(fraction * kOgpReclusterStreamSpan + kOgpReclusterStreamStart,
                   QStringLiteral("正在分类人脸（%1/%2）").arg(count->first).arg(count->second));
      }
      return true;
    });
    if (!co_await streaming) co_return std::nullopt;
  } catch (const std::exception&) {
    co_return std::nullopt;  // the caller only learns that the grouping failed
  }
  // Catches a cancel that arrives after the last stream item, when the handler is no longer asked.
  if (isCancelled()) co_return std::nullopt;
  try {
    auto taking = _engine->takeClusterResult();
    bridge::ClusterResult result = co_await taking;
    // A grouping without any face counts as failed, so save never replaces the stored clusters
    // with an empty result.
    if (!result.success || result.total_faces == 0) co_return std::nullopt;
    ogpJoinSameSpotClusters(result);
    co_return result;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> OgpReclusterService::save(bridge::ClusterResult result,
                                            OgpFacesByImage facesByImage,
                                            std::function<bool()> isCancelled, std::int64_t projectId) {
  auto locating = OgpProjectFolders::locate();
  const OgpProjectFolders folders = co_await locating;
  // The query belongs to the UI thread: its answer as the write is handed over stands inside the transaction.
  auto cancelled = std::make_shared<std::atomic<bool>>(isCancelled());
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  try {
    // The references to result, facesByImage and folders stay valid because this coroutine awaits
    // the write before it ends.
    auto writing = _database->runWrite([&, cancelled, now](SqliteConnection& db) {
      SqliteTransaction transaction(db);
      const std::optional<OgpProject> project = OgpProjectRepository::getProject(db, projectId, folders);
      std::optional<OgpRemapState> remap;
      // Read before the reset, to capture the project as it stood, and applied once the new
      // clusters are saved. A project that was not clustered has nothing to carry over.
      if (project && project->isClustered) remap = OgpRemapState::read(db, projectId);
      ogpReclusterAbortIf(*cancelled);
      // The check just before this line means a cancelled run throws before the reset has changed
      // any row.
      OgpClusterRepository::resetClustering(db, projectId, now);
      ogpReclusterAbortIf(*cancelled);
      OgpClusterRepository::saveClusterResult(db, result.clusters, result.image_results, projectId, now);
      if (!facesByImage.empty()) OgpClusterRepository::syncEyeStateAfterResave(db, {}, facesByImage, projectId);
      if (remap) ogpApplyRemap(db, *remap, projectId, now);
      ogpReclusterAbortIf(*cancelled);
      // The stats come after the clusters and the remap, so they are updated from the final state
      // within the same transaction.
      OgpProjectRepository::updateProjectStats(db, projectId, now);
      transaction.commit();
    });
    co_await writing;
  } catch (const OgpImageImportAbort&) {
    // Only the abort becomes false. Other exceptions, such as a database error, pass on to the
    // caller, unlike in cluster, which turns engine failures into an empty result.
    co_return false;
  }
  co_return true;
}

// Both callbacks are called without a check, so neither may be an empty std::function.
QCoro::Task<bool> OgpReclusterService::reclusterFromCachedFaces(std::function<bool()> isCancelled,
                                                                OgpProgressCallback onProgress, std::int64_t projectId) {
  if (isCancelled()) co_return false;
  auto readingImages = _database->run([projectId](SqliteConnection& db) {
    return OgpImageRepository::getProjectImages(db, projectId);
  });
  const std::vector<OgpImageModel> images = co_await readingImages;
  // A project without photos has nothing to group and counts as done, with no progress reported.
  if (images.empty()) co_return true;
  onProgress(0.05, QStringLiteral("正在汇总人脸特征…"));
  if (isCancelled()) co_return false;

  auto readingFaces = _database->run([projectId](SqliteConnection& db) {
    return ogpGroupFacesByImage(OgpClusterRepository::getFacesForProject(db, projectId));
  });
  OgpFacesByImage facesByImage = co_await readingFaces;
  std::vector<bridge::ImageFaceResult> results;
  std::size_t faceCount = 0;
  // Each photo adds one entry, even without faces, so results follow the order of images.
  for (const OgpImageModel& image : images) {
    const auto faces = facesByImage.find(image.id);
    results.push_back(faces != facesByImage.end() ? ogpImageFaceResultFromCachedFaces(faces->second, image)
                                                  : ogpEmptyImageFaceResult(image.path));
    faceCount += results.back().faces.size();
  }
  // Photos exist but no face has a usable embedding: the engine is not asked and the stored
  // grouping stays untouched.
  if (faceCount == 0) co_return false;
  onProgress(0.12, QStringLiteral("正在分类人脸"));
  if (isCancelled()) co_return false;

  auto clustering = cluster(std::move(results), isCancelled, onProgress);
  std::optional<bridge::ClusterResult> result = co_await clustering;
  if (!result || isCancelled()) co_return false;
  onProgress(0.74, QStringLiteral("正在保存整理结果"));
  if (isCancelled()) co_return false;

  // The faces read before clustering are handed on, because save needs them to restore the eye
  // state after the new clusters are written.
  auto saving = save(std::move(*result), std::move(facesByImage), isCancelled, projectId);
  if (!co_await saving) co_return false;
  onProgress(1.0, QStringLiteral("完成"));
  co_return true;
}
