// Deleting photos from the detail page: their edits and files go, their rows are marked, and the replacements
// of other photos that took a face from them go in the same transaction, so those photos still compose.
#include <QFile>
#include <QPointer>

#include <algorithm>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_project_files.h"
#include "optimal_group_photo/data/ogp_sql.h"
#include "optimal_group_photo/service/ogp_paste_region.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/face/ogp_face_frame_geometry.h"
#include "service/error_format.h"
#include "utils/app_paths.h"
#include "utils/view_util.h"

namespace {

// Removes photos or a single face from a project and brings the controller back in line with the
// database. deleteImageIds and deleteFace turn exceptions into an error message, while their Core
// methods do the work. For photos, AI edits and baked data go first, photo by photo; one write
// transaction then changes the rows and reports which surviving photos lost a donor, and those are
// recomposed. For a face, the strokes over it are pruned before its row goes, then replacement
// state, statistics and preview follow. Both paths reload _project from the database before they
// emit their events.
std::vector<std::int64_t> ogpPhotosUsingDonorsOn(SqliteConnection& db, const std::vector<std::int64_t>& deleted) {
  const std::string list = ogp_sql::placeholderList(deleted.size());
  SqliteStatement statement = db.prepare(
      "SELECT DISTINCT t.image_id FROM ogp_face_replacements r JOIN ogp_faces t ON t.id = r.target_face_id "
      "JOIN ogp_faces s ON s.id = r.source_face_id WHERE s.image_id IN (" + list + ") AND t.image_id NOT IN (" +
      list + ") ORDER BY t.image_id");
  ogp_sql::bindIdList(statement, deleted);
  // The ids are bound twice because the query names them in two lists: with two deleted photos the
  // second list starts at parameter 3. That list leaves out photos which are being deleted
  // themselves, since they need no recomposing.
  ogp_sql::bindIdList(statement, deleted, static_cast<int>(deleted.size()) + 1);
  std::vector<std::int64_t> photos;
  while (statement.step()) photos.push_back(statement.int64(0));
  return photos;
}

// The other photos whose replacements were removed with the donors.
std::vector<std::int64_t> ogpMarkPhotosDeleted(SqliteConnection& db, std::int64_t projectId,
                                             const std::vector<std::int64_t>& ids, bool clearPrimary,
                                             std::int64_t nowMs) {
  SqliteTransaction transaction(db);
  // Must run before the DELETE below: the query finds the affected photos through the same
  // replacement rows that the DELETE removes.
  std::vector<std::int64_t> losingDonors = ogpPhotosUsingDonorsOn(db, ids);
  const std::string list = ogp_sql::placeholderList(ids.size());
  // Only rows that carry a face from a deleted photo into a surviving one are dropped. A
  // replacement whose target lies in a deleted photo keeps its row.
  SqliteStatement dropping = db.prepare(
      "DELETE FROM ogp_face_replacements WHERE source_face_id IN (SELECT id FROM ogp_faces WHERE image_id IN (" +
      list + ")) AND target_face_id NOT IN (SELECT id FROM ogp_faces WHERE image_id IN (" + list + "))");
  ogp_sql::bindIdList(dropping, ids);
  ogp_sql::bindIdList(dropping, ids, static_cast<int>(ids.size()) + 1);
  dropping.run();
  // The photo rows stay in the table and are only flagged, so their ids remain valid for rows that
  // refer to them.
  SqliteStatement marking = db.prepare("UPDATE ogp_images SET is_deleted = 1 WHERE id IN (" + list + ")");
  ogp_sql::bindIdList(marking, ids);
  marking.run();
  // Runs after the marking and inside the same transaction, so the statistics are worked out on
  // the rows as the deletion leaves them.
  OgpProjectRepository::updateProjectStats(db, projectId, nowMs);
  if (clearPrimary) {
    db.prepare("UPDATE ogp_projects SET primary_image_id = NULL WHERE id = ?").bind(1, projectId).run();
  }
  transaction.commit();
  return losingDonors;
}

}  // namespace

// An empty list ends here, before any SQL with an empty id list could be built. The ticket is
// taken before the work starts, so an error is shown only if the page still stands when it
// arrives.
QCoro::Task<> OgpProjectDetailController::deleteImageIds(std::vector<std::int64_t> imageIds) {
  if (imageIds.empty()) co_return;
  const WorkTicket self = _work.ticket();
  try {
    co_await _deleteImageIdsCore(std::move(imageIds));
  } catch (const std::exception& e) {
    if (self) _showError(QStringLiteral("删除失败"), formatUserError(e));
  }
}

QCoro::Task<> OgpProjectDetailController::_deleteImageIdsCore(std::vector<std::int64_t> imageIds) {
  // Once the photos' edits start going the deletion completes, closed page or not: a photo is never left
  // without its edits yet not deleted.
  const WorkTicket self = _work.ticket();
  const QString folder = _projectFolder();
  _clearRetouchStateForImageIds(imageIds);
  for (std::int64_t imageId : imageIds) {
    _resetEditHistory(imageId);
    auto removingEdits = _repositories->aiEdits.removeAllForImage(imageId, folder);
    co_await removingEdits;
    // The loop asks only whether the owner is alive, not whether the ticket still holds, because a
    // closed page must not stop a deletion that has begun.
    if (!self.ownerAlive()) co_return;
    // The id leaves the set only after the removal has succeeded; if that throws, the photo still
    // counts as having AI edits.
    _imagesWithAiEdits.remove(imageId);
    auto removingBaked = _repositories->bake.removeBakedDataForImage(imageId, folder);
    co_await removingBaked;
    if (!self.ownerAlive()) co_return;
    _imagesWithBaked.remove(imageId);
    _invalidateWorkBaseLogical(imageId);
  }
  for (const OgpImageModel& image : _images) {
    // A photo without a source path has only path on record, so its file is left alone. For the
    // others, ogpProjectCacheFileToDelete decides whether path may go, and an empty answer means
    // nothing is removed.
    if (!image.sourcePath || std::ranges::find(imageIds, image.id) == imageIds.end()) continue;
    if (const QString cached = ogpProjectCacheFileToDelete(folder, image.path); !cached.isEmpty()) QFile::remove(cached);
  }
  const std::int64_t projectId = _project.id;
  // Decided here from _project and captured by value along with the ids, so the write closure
  // touches no member of the controller.
  const bool clearPrimary =
      _project.primaryImageId && std::ranges::find(imageIds, *_project.primaryImageId) != imageIds.end();
  const std::int64_t now = _deps.clock->now().toMSecsSinceEpoch();
  auto marking = _deps.database.runWrite([projectId, imageIds, clearPrimary, now](SqliteConnection& db) {
    return ogpMarkPhotosDeleted(db, projectId, imageIds, clearPrimary, now);
  });
  const std::vector<std::int64_t> losingDonors = co_await marking;
  auto reading = _repositories->projects.getProject(projectId);
  const std::optional<OgpProject> fresh = co_await reading;
  if (!self.ownerAlive()) co_return;
  if (fresh) _project = *fresh;
  // Both selections are tied to positions in _images, which would point at other photos once the
  // deleted ones leave the list.
  _extraSelectedIndices.clear();
  _extraSelectionOrder.clear();
  // The transaction removed replacement rows that the loaded state may still list, so it is
  // reloaded before the previews are regenerated. Without losing photos nothing changed for the
  // survivors and the reload is skipped.
  if (!losingDonors.empty()) {
    co_await _loadReplacementState();
    if (!self.ownerAlive()) co_return;
  }
  for (std::int64_t imageId : losingDonors) {
    co_await regenerateFusedPreviewForImage(imageId);
    if (!self.ownerAlive()) co_return;
    co_await _rebuildEditHistory(imageId);
    if (!self.ownerAlive()) co_return;
  }
  _deps.events.emit(QStringLiteral("ogp_images_deleted"), QVariant::fromValue(projectId));
}

QCoro::Task<> OgpProjectDetailController::deleteFace(OgpFaceModel face) {
  const WorkTicket self = _work.ticket();
  LoadingOverlayHold overlay;
  try {
    co_await _deleteFaceCore(std::move(face));
    // The success message is dropped when the ticket no longer holds, just like the error message
    // below.
    if (!self) co_return;
    _inform({QStringLiteral("已删除人脸"), QStringLiteral("完成"), InfoBarSeverity::Success, std::nullopt});
  } catch (const std::exception& e) {
    if (self) _showError(QStringLiteral("错误"), formatUserError(e));
  }
}

QCoro::Task<> OgpProjectDetailController::_deleteFaceCore(OgpFaceModel face) {
  const WorkTicket self = _work.ticket();
  auto resolving = _resolveImage(face.imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self) co_return;
  if (!image) throw std::runtime_error("目标图不存在");
  const std::int64_t imageId = image->id;
  co_await ensureCloneStampStrokesLoaded(imageId);
  if (!self) co_return;
  // The logical size comes height first, while ogpPreviewContentSize and QSizeF take the width
  // first; swapping them would misplace the face frame on a photo that is not square.
  const auto [height, width] = co_await ensureWorkBaseLogical(*image);
  if (!self) co_return;
  // Strokes painted over the face would stay floating where it was.
  const QSizeF content = ogpPreviewContentSize(width, height);
  // The frame is worked out within the preview's content area because the clone strokes are kept
  // in those coordinates, and the two are compared next.
  const QRectF frame = ogpCalculateFaceRect(face, QRectF(QPointF(0, 0), content),
                                            QSizeF(static_cast<double>(width), static_cast<double>(height)));
  const std::vector<OgpRetouchStroke> strokes = cloneStampStrokesFor(imageId);
  std::vector<OgpRetouchStroke> kept =
      ogpPruneCloneStrokesInRoi(strokes, OgpEdgeRect{frame.left(), frame.top(), frame.right(), frame.bottom()});
  // Pruning only drops strokes, so an equal count means nothing changed and no save is scheduled.
  if (kept.size() != strokes.size()) {
    _setStrokes(imageId, std::move(kept));
    _scheduleSaveStrokes(imageId);
  }
  // Has to be read before the deletion, since the reload below replaces the state that still knows
  // this face as a target.
  const bool wasReplaced = _replacementSourceByTarget.contains(face.id);
  auto deleting = _repositories->clusters.deleteFaceById(face.id);
  co_await deleting;
  if (!self) co_return;
  co_await _loadReplacementState();
  auto recounting = _repositories->projects.updateProjectStats(_project.id);
  co_await recounting;
  auto reading = _repositories->projects.getProject(_project.id);
  const std::optional<OgpProject> fresh = co_await reading;
  if (!self) co_return;
  if (fresh) _project = *fresh;
  // If the deleted face held the photo's only replacement, the reloaded state no longer lists the
  // photo, yet its preview still shows the pasted face. wasReplaced covers that case, the second
  // test covers replacements that remain.
  if (wasReplaced || _imagesWithReplacements.contains(imageId)) {
    co_await regenerateFusedPreviewForImage(imageId, _overlayProgress());
    if (!self) co_return;
  }
  co_await _rebuildEditHistory(imageId);
  if (!self) co_return;
  // The cache is emptied before _notify, so listeners that ask for faces again do not get the
  // deleted one from it.
  clearFaceCache();
  _notify();
  _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(_project.id));
  _deps.events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(_project.id));
}
