/*
 * Stores an import's photos, faces, persons and eye states on the database thread. run opens the
 * transaction and commits it after write returns; an abort thrown in between skips the commit and
 * becomes false. Inside write the order matters: photos come before faces, the former grouping is
 * read before it is reset, and eye states come after the faces they belong to. Phase texts are
 * posted to the UI thread on the way.
 */
#include "optimal_group_photo/service/import/ogp_image_import_persist_step.h"

#include <limits>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/service/import/ogp_eye_status_updates.h"
#include "optimal_group_photo/service/import/ogp_replacement_remap.h"
#include "utils/app_platform_paths.h"

namespace {

// Makes one entry per new path, in plan order. A photo without an analysis result still gets its
// entry, with width, height and file size left at their defaults.
std::vector<OgpImageEntry> ogpNewImageEntries(const OgpImportPersistInput& input) {
  std::vector<OgpImageEntry> entries;
  for (const QString& path : input.analysis.plan.newPaths) {
    const QString key = normalizeAppPath(path);
    OgpImageEntry entry;
    entry.path = path;
    if (const auto raw = input.rawByWorking.constFind(key); raw != input.rawByWorking.constEnd()) entry.sourcePath = raw.value();
    if (const auto found = input.analysis.imageResults.find(key); found != input.analysis.imageResults.end()) {
      const bridge::ImageFaceResult& result = found->second;
      if (result.width) entry.width = *result.width;
      if (result.height) entry.height = *result.height;
      // The engine's size is unsigned and the column value signed, so larger sizes are capped:
      // 9223372036854775808 is stored as 9223372036854775807 instead of turning negative.
      if (result.file_size) {
        entry.fileSize = static_cast<std::int64_t>(
            std::min<std::uint64_t>(*result.file_size, std::numeric_limits<std::int64_t>::max()));
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Needs this import's faces to be stored already, because the updates are built from the faces
// read back for each photo.
void ogpSaveClosedEyeResults(SqliteConnection& db, const OgpImportPersistInput& input,
                             const OgpImageImportSession& session) {
  const OgpImageAnalyzeResult& analysis = input.analysis;
  if (!analysis.plan.detectClosedEyes) {
    session.postPhaseMessage(QStringLiteral("已跳过闭眼检测（一键合成时会自动补检测）"));
    return;
  }
  if (analysis.eyeOutputs.empty()) {
    session.postPhaseMessage(QStringLiteral("没有照片需要检查闭眼"));
    return;
  }
  session.postPhaseMessage(QStringLiteral("正在保存闭眼检查结果"));
  std::vector<OgpEyeStateUpdate> updates;
  for (const OgpImageModel& image : OgpImageRepository::getProjectImages(db, input.projectId)) {
    const QString key = normalizeAppPath(image.path);
    // The project's photos include ones this import did not analyse; their eye states are left to
    // the carry-over in write.
    if (!analysis.analyzedPaths.contains(key)) continue;
    session.throwIfCancelled();
    const auto output = analysis.eyeOutputs.find(key);
    if (output == analysis.eyeOutputs.end()) continue;
    const std::vector<OgpFaceModel> faces = OgpClusterRepository::getFacesForImage(db, image.id);
    if (faces.empty()) continue;
    const auto imageUpdates =
        ogpBuildEyeStatusUpdates(output->second.closed_per_face, faces, output->second.min_open_per_face);
    updates.insert(updates.end(), imageUpdates.begin(), imageUpdates.end());
  }
  // Last test before the collected updates are written in one batch; a cancel here still undoes
  // the photos and faces saved earlier in the transaction.
  session.throwIfCancelled();
  OgpClusterRepository::updateFacesEyeStatusBatch(db, updates);
}

}  // namespace

OgpImageImportPersistStep::OgpImageImportPersistStep(AppDatabase& database, OgpProjectFolders folders,
                                                     std::shared_ptr<AppClock> clock)
    : _database(&database), _folders(std::move(folders)), _clock(std::move(clock)) {}

void OgpImageImportPersistStep::write(SqliteConnection& db, const OgpImportPersistInput& input,
                                      const OgpImageImportSession& session, const OgpProjectFolders& folders,
                                      std::int64_t nowMs) {
  const OgpImportPlan& plan = input.analysis.plan;
  session.throwIfCancelled();
  session.postPhaseMessage(QStringLiteral("正在保存照片"));
  OgpImageRepository::batchInsertImages(db, ogpNewImageEntries(input), input.projectId, nowMs);

  session.postPhaseMessage(QStringLiteral("正在保存人脸数据"));
  const std::optional<OgpProject> project = OgpProjectRepository::getProject(db, input.projectId, folders);
  const bool clustered = project && project->isClustered;
  std::optional<OgpRemapState> remap;
  // The old grouping must be read before resetClustering. It is read only for a project that was
  // already clustered and has earlier photos; otherwise there is nothing to remap.
  if (clustered && !plan.existingImages.empty()) remap = OgpRemapState::read(db, input.projectId);
  if (clustered) OgpClusterRepository::resetClustering(db, input.projectId, nowMs);
  OgpClusterRepository::saveClusterResult(db, input.clusterResult.clusters, input.clusterResult.image_results,
                                          input.projectId, nowMs);
  // The remap follows the save because it ties the remembered state to the newly stored persons
  // and faces.
  if (remap) ogpApplyRemap(db, *remap, input.projectId, nowMs);
  // Cached eye states are restored before the fresh results are saved, so a newly analysed photo
  // ends with its new values.
  if (plan.cachedFacesByImage && !plan.cachedFacesByImage->empty()) {
    QSet<std::int64_t> skip;  // the new photos have no stored faces to carry over
    OgpClusterRepository::syncEyeStateAfterResave(db, skip, *plan.cachedFacesByImage, input.projectId);
  }
  ogpSaveClosedEyeResults(db, input, session);

  session.postPhaseMessage(QStringLiteral("正在收尾"));
  OgpProjectRepository::updateProjectStats(db, input.projectId, nowMs);
  session.postPhaseMessage(QStringLiteral("导入完成"));
}

QCoro::Task<bool> OgpImageImportPersistStep::run(OgpImportPersistInput input, OgpImageImportSession& session) {
  // throwIfCancelled reads the abort flag alone, so a cancel known only to the sink must be copied
  // over before the work moves to the database thread.
  session.syncCancelRequest();
  // One clock reading gives the whole write the same time.
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  try {
    // input and session are captured by reference; the await below keeps this coroutine's frame,
    // and so input, alive until the write has ended.
    auto writing = _database->runWrite([&input, &session, folders = _folders, now](SqliteConnection& db) {
      SqliteTransaction transaction(db);
      write(db, input, session, folders, now);
      transaction.commit();
    });
    co_await writing;
  } catch (const OgpImageImportAbort&) {
    co_return false;
  }
  co_return true;
}
