/*
 * Runs an import from chosen paths to an outcome: duplicates are dropped, a plan is resolved
 * against the database, and the analysis, clustering and saving steps follow in turn. Each step
 * hands its result to the next by value, and an empty result ends the import as failed or
 * cancelled. The caller's session runs through all of them, carrying cancel requests in and
 * failure reasons out. Nothing is written before the last step.
 */
#include "optimal_group_photo/service/import/ogp_image_import_service.h"

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/service/import/ogp_image_import_cluster_step.h"
#include "optimal_group_photo/service/import/ogp_image_import_engine_analyzer.h"
#include "optimal_group_photo/service/import/ogp_image_import_persist_step.h"
#include "optimal_group_photo/service/import/ogp_import_face_results.h"
#include "optimal_group_photo/service/import/ogp_import_notices.h"
#include "optimal_group_photo/service/import/ogp_import_raw_paths.h"
#include "optimal_group_photo/service/import/ogp_import_unreadable.h"
#include "utils/app_platform_paths.h"
#include "utils/file_util.h"

namespace {

// Keeps the plan's order and skips paths the engine gave no result for, so the list can be shorter
// than the plan's.
std::vector<bridge::ImageFaceResult> ogpAnalyzedResults(const OgpImageAnalyzeResult& analysis) {
  std::vector<bridge::ImageFaceResult> results;
  for (const QString& path : analysis.plan.pathsToAnalyze) {
    const auto found = analysis.imageResults.find(normalizeAppPath(path));
    if (found != analysis.imageResults.end()) results.push_back(found->second);
  }
  return results;
}

// A cancel wins over a failure reason; the fallback is used when the failing step left no reason
// on the sink.
OgpImageImportOutcome ogpFailedOrCancelled(const OgpImageImportSession& session, int duplicates, const QString& fallback) {
  if (session.isCancelled()) return OgpImageImportOutcome::cancelled(duplicates);
  const QString reason = session.progress().failureReason();
  return OgpImageImportOutcome::failed(duplicates, reason.isEmpty() ? fallback : reason);
}

}  // namespace

// slot is a reference to the service's _running, so this clears the member itself.
OgpRunningSession::~OgpRunningSession() { slot = nullptr; }

OgpImageImportService::OgpImageImportService(AppDatabase& database, OgpImportEngine& engine, std::int64_t projectId,
                                             std::shared_ptr<AppClock> clock)
    : _database(&database), _engine(&engine), _projectId(projectId), _clock(std::move(clock)) {}

// Compares normalised paths, both with the project's stored photos and within the list. With B
// already stored, the list A, B, A gives the one path A and a duplicateCount of 2.
QCoro::Task<OgpImageImportBatch> OgpImageImportService::prepareBatch(QStringList paths) {
  OgpImageRepository images(*_database, _clock);
  auto reading = images.getExistingUserImagePathKeys(_projectId);
  const QSet<QString> existing = co_await reading;
  OgpImageImportBatch batch;
  QSet<QString> taken;
  for (const QString& path : paths) {
    const QString normalised = normalizeAppPath(path);
    if (existing.contains(normalised) || taken.contains(normalised)) {
      ++batch.duplicateCount;
      continue;
    }
    taken.insert(normalised);
    batch.paths.push_back(normalised);
  }
  // Sorting comes after the duplicates are gone and sets the order in which the photos are
  // registered and planned.
  FileUtil::sortPathsByFileName(batch.paths);
  co_return batch;
}

QCoro::Task<OgpImageImportOutcome> OgpImageImportService::import(QStringList paths, OgpImageImportSession& session) {
  _running = &session;
  // Declared before the import starts, so the pointer is cleared on a normal return and on an
  // exception alike; cancelRunning then finds null and does nothing.
  const OgpRunningSession running{_running};
  auto importing = _import(std::move(paths), session);
  co_return co_await importing;
}

void OgpImageImportService::cancelRunning() {
  if (_running) _running->cancelByUser({});
}

QCoro::Task<OgpImageImportOutcome> OgpImageImportService::_import(QStringList paths, OgpImageImportSession& session) {
  auto preparing = prepareBatch(std::move(paths));
  const OgpImageImportBatch batch = co_await preparing;
  const int duplicates = batch.duplicateCount;
  // A batch of nothing but duplicates also ends here as cancelled, with its duplicate count,
  // before the sink is touched.
  if (batch.isEmpty() || session.isCancelled()) co_return OgpImageImportOutcome::cancelled(duplicates);

  OgpImportProgressSink& progress = session.progress();
  // Clears a reason left from before, which ogpFailedOrCancelled could otherwise report for this
  // import.
  progress.clearFailureReason();
  OgpProjectRepository projects(*_database, _clock);
  auto gettingProject = projects.getProject(_projectId);
  const std::optional<OgpProject> project = co_await gettingProject;
  if (!project) co_return OgpImageImportOutcome::failed(duplicates, QStringLiteral("项目不存在"));
  progress.registerForImport(batch.paths);

  // From here the plan and the analysis work with pipeline paths, while the sink was registered
  // with the batch's own paths.
  QStringList workingPaths;
  for (const QString& path : batch.paths) workingPaths.push_back(ogpImportPipelinePath(project->path, path));
  QMap<QString, QString> rawByWorking = ogpSourcePathByWorking(project->path, batch.paths);

  auto locating = OgpProjectFolders::locate();
  const OgpProjectFolders folders = co_await locating;
  // The lambda owns copies of the folders, paths and project id, so it does not reach into this
  // coroutine from the database thread.
  auto resolving = _database->run([folders, workingPaths, projectId = _projectId](SqliteConnection& db) {
    return OgpImportPlan::resolve(db, folders, workingPaths, projectId);
  });
  OgpImportPlan plan = co_await resolving;
  if (session.isCancelled()) co_return OgpImageImportOutcome::cancelled(duplicates);
  // Must be read before the plan is moved into the analyzer.
  progress.setBackgroundAnalyzePaths(plan.backgroundAnalyzePaths());

  OgpImageImportEngineAnalyzer analyzer(*_engine);
  auto analyzing = analyzer.analyze(std::move(plan), session, rawByWorking);
  std::optional<OgpImageAnalyzeResult> analysis = co_await analyzing;
  if (!analysis) co_return ogpFailedOrCancelled(session, duplicates, QStringLiteral("照片分析未完成，请稍后重试"));
  // Unreadable photos leave the plan before clustering and saving. Of 5 new photos with 2
  // unreadable, 3 are imported and 2 reported; with all 5 unreadable the import fails.
  const int unreadable = ogpDropUnreadableNewPaths(*analysis);
  if (analysis->plan.newPaths.isEmpty()) co_return OgpImageImportOutcome::failed(duplicates, ogpUnreadablePhotosMessage(unreadable));
  // Counted now because the analysis is moved into the persist step below.
  const int imported = static_cast<int>(analysis->plan.newPaths.size());

  OgpImageImportClusterStep clusterStep(*_engine);
  // The two lists differ: the first explains a result without faces, the second is what gets
  // grouped.
  auto clustering = clusterStep.run(ogpAnalyzedResults(*analysis),
                                    ogpMergeResultsForClustering(analysis->plan, analysis->imageResults), session);
  std::optional<bridge::ClusterResult> clusters = co_await clustering;
  if (!clusters) co_return ogpFailedOrCancelled(session, duplicates, QStringLiteral("人脸整理未完成，请稍后重试"));

  OgpImageImportPersistStep persist(*_database, folders, _clock);
  auto persisting = persist.run({std::move(*analysis), std::move(*clusters), std::move(rawByWorking), _projectId}, session);
  if (!co_await persisting) co_return OgpImageImportOutcome::cancelled(duplicates);
  co_return OgpImageImportOutcome::success(imported, duplicates, unreadable);
}
