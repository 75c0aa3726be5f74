/*
 * Stores AI repaint edits as rows and their patches as files in the project folder, and keeps the
 * two in step by order. An insert writes the file before its transaction commits; the removals
 * that also drop patches delete rows first and files afterwards. Other calls touch rows only, so
 * an edit removed with its patch kept can be restored later. The static overloads work on a
 * connection the caller already holds, and the coroutines wrap them in database jobs.
 */
#include "optimal_group_photo/data/ogp_ai_inpaint_edit_repository.h"

#include <QFileInfo>

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_project_files.h"
#include "optimal_group_photo/data/ogp_sql.h"
#include "service/ai_image/ai_image_response_parser.h"
#include "utils/app_file_system.h"

namespace {

// Deletes the patch when its path is safe and the file exists; a failing delete is ignored.
void ogpDeletePatchFile(const QString& projectFolder, const QString& relativePath) {
  const std::optional<QString> path = ogpProjectFilePath(projectFolder, relativePath);
  if (!path) return;
  AppFileSystem& fileSystem = AppFileSystem::current();
  // The isFile test passes over a file that is already gone and a path that names a folder.
  if (fileSystem.isFile(*path)) (void)fileSystem.removeFile(*path);
}

void ogpDeleteEditRow(SqliteConnection& db, std::int64_t editId) {
  db.prepare("DELETE FROM ogp_ai_inpaint_edits WHERE id = ?").bind(1, editId).run();
}

// Inserts the row with an empty patch path, because the file name is built from the id that only
// this insert produces. The caller must fill the path in before it commits.
std::int64_t ogpInsertEditRow(SqliteConnection& db, std::int64_t projectId, std::int64_t imageId, std::int64_t blendSeq,
                              const bridge::OgpAiInpaintCropContext& crop, const QString& prompt,
                              const QStringList& referencePaths, std::int64_t nowMs) {
  SqliteStatement insert = db.prepare(
      "INSERT INTO ogp_ai_inpaint_edits (project_id, image_id, blend_seq, selection_left, selection_top, selection_width, "
      "selection_height, crop_left, crop_top, crop_width, crop_height, upload_scale, upload_patch_width, "
      "upload_patch_height, api_output_width, api_output_height, prompt, reference_path, patch_relpath, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)");
  insert.bind(1, projectId).bind(2, imageId).bind(3, blendSeq);
  insert.bind(4, crop.selection_left).bind(5, crop.selection_top).bind(6, crop.selection_width).bind(7, crop.selection_height);
  insert.bind(8, crop.crop_left).bind(9, crop.crop_top).bind(10, crop.crop_width).bind(11, crop.crop_height);
  insert.bind(12, crop.upload_scale)
      .bind(13, std::int64_t{crop.upload_patch_width})
      .bind(14, std::int64_t{crop.upload_patch_height})
      .bind(15, std::int64_t{crop.api_output_width})
      .bind(16, std::int64_t{crop.api_output_height})
      .bind(17, prompt);
  ogp_sql::bindOrNull(insert, 18, OgpAiInpaintReferenceCodec::encode(referencePaths));
  // The patch path is a literal in the SQL, so the time is parameter 19 although its column is the
  // twentieth.
  insert.bind(19, nowMs).run();
  return db.lastInsertRowId();
}

}  // namespace

OgpAiInpaintEditRepository::OgpAiInpaintEditRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

// The id breaks ties between edits with the same sequence number, which keeps their order the same
// on every read.
std::vector<OgpAiInpaintEdit> OgpAiInpaintEditRepository::editsForImageOrdered(SqliteConnection& db, std::int64_t imageId) {
  SqliteStatement statement = db.prepare("SELECT * FROM ogp_ai_inpaint_edits WHERE image_id = ? ORDER BY blend_seq ASC, id ASC");
  statement.bind(1, imageId);
  return ogp_sql::records<OgpAiInpaintEdit>(statement);
}

// Replaces a row that has the same id, or adds it again under that id if it was deleted. The
// edit's own updatedAt is stored, not the current time, so a restored edit matches the one that
// was taken. No transaction is opened here; a caller that restores several edits brings its own.
void OgpAiInpaintEditRepository::restore(SqliteConnection& db, const OgpAiInpaintEdit& edit) {
  SqliteStatement statement = db.prepare(
      "INSERT OR REPLACE INTO ogp_ai_inpaint_edits (id, project_id, image_id, blend_seq, selection_left, selection_top, "
      "selection_width, selection_height, crop_left, crop_top, crop_width, crop_height, upload_scale, upload_patch_width, "
      "upload_patch_height, api_output_width, api_output_height, prompt, reference_path, patch_relpath, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  statement.bind(1, edit.id).bind(2, edit.projectId).bind(3, edit.imageId).bind(4, edit.blendSeq);
  statement.bind(5, edit.selectionLeft).bind(6, edit.selectionTop).bind(7, edit.selectionWidth).bind(8, edit.selectionHeight);
  statement.bind(9, edit.cropLeft).bind(10, edit.cropTop).bind(11, edit.cropWidth).bind(12, edit.cropHeight);
  statement.bind(13, edit.uploadScale)
      .bind(14, edit.uploadPatchWidth)
      .bind(15, edit.uploadPatchHeight)
      .bind(16, edit.apiOutputWidth)
      .bind(17, edit.apiOutputHeight)
      .bind(18, edit.prompt);
  // Packed again with the codec, so the column has the same form as after an insert.
  ogp_sql::bindOrNull(statement, 19, OgpAiInpaintReferenceCodec::encode(edit.referencePaths));
  statement.bind(20, edit.patchRelPath).bind(21, edit.updatedAt).run();
}

QCoro::Task<std::vector<OgpAiInpaintEdit>> OgpAiInpaintEditRepository::editsForImageOrdered(std::int64_t imageId) {
  // The lambda captures only the id, and the connection argument selects the static overload, not
  // this coroutine again.
  auto task = _database.run([imageId](SqliteConnection& db) { return editsForImageOrdered(db, imageId); });
  co_return co_await task;
}

QCoro::Task<std::optional<OgpAiInpaintEdit>> OgpAiInpaintEditRepository::editById(std::int64_t editId) {
  auto task = _database.run([editId](SqliteConnection& db) -> std::optional<OgpAiInpaintEdit> {
    SqliteStatement statement = db.prepare("SELECT * FROM ogp_ai_inpaint_edits WHERE id = ? LIMIT 1");
    statement.bind(1, editId);
    std::vector<OgpAiInpaintEdit> edits = ogp_sql::records<OgpAiInpaintEdit>(statement);
    // An unknown id gives no value, not an error.
    if (edits.empty()) return std::nullopt;
    return edits.front();
  });
  co_return co_await task;
}

// Creates an edit in four steps inside one transaction: the row for its id, the patch path from
// that id, the file, then the path in the row. The order is fixed, since each step needs the one
// before it. A throw from any of them skips the commit, so no row is kept that points to a patch
// that was not written. The caller gets the failure through the awaited task.
QCoro::Task<std::int64_t> OgpAiInpaintEditRepository::insert(std::int64_t projectId, std::int64_t imageId,
                                                             std::int64_t blendSeq, bridge::OgpAiInpaintCropContext crop,
                                                             QString prompt, QStringList referencePaths,
                                                             QByteArray patchBytes, QString projectFolder) {
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([=](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    const std::int64_t id = ogpInsertEditRow(db, projectId, imageId, blendSeq, crop, prompt, referencePaths, now);
    // The extension is derived from the patch bytes, so the name follows the data and not a name
    // given by the caller.
    const QString relative = ogpAiInpaintPatchRelPath(id, aiImageFileExtension(patchBytes));
    const std::optional<QString> path = ogpProjectFilePath(projectFolder, relative);
    // Checked before the disk is touched: a path that cannot be resolved inside the project ends
    // the insert.
    if (!path) throw AppFileSystemException(QStringLiteral("补丁路径无效: %1").arg(relative));
    AppFileSystem& fileSystem = AppFileSystem::current();
    // The patch folder may not exist yet for a project's first edit, so it is created before the
    // file is written.
    valueOrThrow(fileSystem.createDirectories(QFileInfo(*path).absolutePath()));
    valueOrThrow(fileSystem.replaceFile(*path, patchBytes));
    db.prepare("UPDATE ogp_ai_inpaint_edits SET patch_relpath = ? WHERE id = ?").bind(1, relative).bind(2, id).run();
    transaction.commit();
    return id;
  });
  co_return co_await task;
}

QCoro::Task<> OgpAiInpaintEditRepository::restore(OgpAiInpaintEdit edit) {
  auto task = _database.runWrite([edit = std::move(edit)](SqliteConnection& db) { restore(db, edit); });
  co_await task;
}

// Makes the stored rows match a saved list. With rows 1, 2 and 3 stored and edits 2 and 4 given,
// rows 1 and 3 are deleted, 2 is overwritten and 4 is added; an empty list deletes all rows of the
// photo. Each edit is written with its own imageId, so the list must hold edits of this photo
// only.
QCoro::Task<> OgpAiInpaintEditRepository::restoreEditsForImage(std::vector<OgpAiInpaintEdit> edits, std::int64_t imageId) {
  auto task = _database.runWrite([edits = std::move(edits), imageId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    QSet<std::int64_t> kept;
    for (const OgpAiInpaintEdit& edit : edits) kept.insert(edit.id);
    for (const OgpAiInpaintEdit& stored : editsForImageOrdered(db, imageId)) {
      if (!kept.contains(stored.id)) ogpDeleteEditRow(db, stored.id);
    }
    for (const OgpAiInpaintEdit& edit : edits) restore(db, edit);
    transaction.commit();
  });
  co_await task;
}

// Leaves the patch on disk, so a later restore of the same edit finds its file again.
QCoro::Task<> OgpAiInpaintEditRepository::removeByIdKeepPatch(std::int64_t editId) {
  auto task = _database.runWrite([editId](SqliteConnection& db) { ogpDeleteEditRow(db, editId); });
  co_await task;
}

QCoro::Task<> OgpAiInpaintEditRepository::removeEditsWithPatches(std::vector<OgpAiInpaintEdit> edits, QString projectFolder) {
  for (const OgpAiInpaintEdit& edit : edits) {
    auto removing = removeByIdKeepPatch(edit.id);
    // Each row is deleted in a write of its own, before its file. If a delete throws, the loop
    // stops there: that edit and those after it keep both row and patch, while the earlier ones
    // are gone.
    co_await removing;
    ogpDeletePatchFile(projectFolder, edit.patchRelPath);
  }
}

QCoro::Task<> OgpAiInpaintEditRepository::removeAllForImage(std::int64_t imageId, QString projectFolder) {
  auto task = _database.runWrite([imageId](SqliteConnection& db) {
    QStringList patches;
    SqliteStatement reading = db.prepare("SELECT patch_relpath FROM ogp_ai_inpaint_edits WHERE image_id = ?");
    reading.bind(1, imageId);
    // The paths must be read before the delete, since afterwards nothing in the table names the
    // files.
    while (reading.step()) {
      if (!reading.isNull(0)) patches << reading.text(0);
    }
    // Ends the select before the delete changes the same table on this connection.
    reading.reset();
    db.prepare("DELETE FROM ogp_ai_inpaint_edits WHERE image_id = ?").bind(1, imageId).run();
    return patches;
  });
  const QStringList patches = co_await task;
  // Files go only after the database job has succeeded; a failure there throws at the await and
  // leaves every patch in place.
  for (const QString& patch : patches) ogpDeletePatchFile(projectFolder, patch);
}

QCoro::Task<bool> OgpAiInpaintEditRepository::imageHasEdits(std::int64_t imageId) {
  auto task = _database.run([imageId](SqliteConnection& db) {
    return ogp_sql::firstInt(db, "SELECT COUNT(*) AS c FROM ogp_ai_inpaint_edits WHERE image_id = ?", imageId).value_or(0) > 0;
  });
  co_return co_await task;
}

// Goes by the project id stored in the edit rows and does not look at the photo's own row. A photo
// with several edits appears once.
QCoro::Task<QSet<std::int64_t>> OgpAiInpaintEditRepository::imageIdsWithEditsInProject(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT DISTINCT image_id FROM ogp_ai_inpaint_edits WHERE project_id = ?");
    statement.bind(1, projectId);
    QSet<std::int64_t> images;
    while (statement.step()) images.insert(statement.int64(0));
    return images;
  });
  co_return co_await task;
}
