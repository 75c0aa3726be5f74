/*
 * Stores a project's group photo, its single photos, the faces found in the group photo and the
 * recycled faces. Each method hands one lambda to AppDatabase, and changes that belong together
 * share a transaction, which takes effect only at commit. Timestamps are read from the clock
 * beforehand, so all rows of one call carry the same time. Methods for one row mostly wrap the
 * batch version. Faces move between the live table and the recycle table, which share their
 * columns apart from deleted_at.
 */
#include "group_photo_roster/data/gpr_store_repository.h"

#include <QFile>

#include "data/app_database.h"
#include "data/record_queries.h"
#include "group_photo_roster/data/gpr_id_photo_file.h"
#include "group_photo_roster/data/gpr_sql.h"

namespace {

using gpr_sql::bindBlobOrNull;
using gpr_sql::bindOrNull;

// The columns a face row shares with a recycled one, from confidence to id_image_id, bound from `first`.
struct GprFaceValues {
  double x, y, width, height;
  std::optional<double> confidence;
  QByteArray feature;
  std::optional<QByteArray> landmarkBlob;
  std::optional<std::int64_t> gridRow, gridCol;
  std::optional<QString> matchedName;
  std::optional<double> matchScore;
  std::optional<std::int64_t> idImageId;

  // Both overloads fill the struct by position, so the order here must follow the field
  // declarations. Neighbouring fields of one type would be swapped without a compile error.
  static GprFaceValues of(const GprGroupFaceInsertRow& row) {
    return {row.x,       row.y,          row.width,   row.height,      row.confidence, row.feature,
            row.landmarkBlob, row.gridRow, row.gridCol, row.matchedName, row.matchScore, row.idImageId};
  }
  static GprFaceValues of(const GprGroupFace& face) {
    return {face.x,           face.y,        face.width,   face.height,      face.confidence, face.feature,
            face.landmarkBlob, face.gridRow, face.gridCol, face.matchedName, face.matchScore, face.idImageId};
  }

  // Fills twelve consecutive parameters in the order of kFaceColumns, without its first and last
  // column. With first = 2 they are 2 to 13, leaving 1 for project_id and 14 for updated_at.
  void bindTo(SqliteStatement& statement, int first) const {
    statement.bind(first, x).bind(first + 1, y).bind(first + 2, width).bind(first + 3, height);
    bindOrNull(statement, first + 4, confidence);
    statement.bindBlob(first + 5, feature);
    bindBlobOrNull(statement, first + 6, landmarkBlob);
    bindOrNull(statement, first + 7, gridRow);
    bindOrNull(statement, first + 8, gridCol);
    bindOrNull(statement, first + 9, matchedName);
    bindOrNull(statement, first + 10, matchScore);
    bindOrNull(statement, first + 11, idImageId);
  }
};

// Shared by every insert into the two face tables. A new column also needs a change in bindTo, in
// the placeholder lists and their later indexes, in the SELECT of restoreRecycledGroupFace and in
// the NULLs of insertRecycledGroupFaceSnapshot.
constexpr const char* kFaceColumns =
    "project_id, x, y, width, height, confidence, feature, landmark_blob, grid_row, grid_col, matched_name, "
    "match_score, id_image_id, updated_at";

// Returns the new ids in the order of the rows, so a caller can pair them by position. It opens no
// transaction of its own: the callers hold one, so a failure midway undoes the rows already
// inserted.
std::vector<std::int64_t> insertFaces(SqliteConnection& db, std::int64_t projectId,
                                      const std::vector<GprGroupFaceInsertRow>& rows, std::int64_t now) {
  SqliteStatement insert = db.prepare(std::string("INSERT INTO gpr_group_face (") + kFaceColumns +
                                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  std::vector<std::int64_t> ids;
  for (const GprGroupFaceInsertRow& row : rows) {
    // SQLite accepts new bindings only after a reset once a statement has been stepped. The same
    // holds for the other batch loops here.
    insert.reset();
    insert.bind(1, projectId);
    GprFaceValues::of(row).bindTo(insert, 2);
    insert.bind(14, now).run();
    ids.push_back(db.lastInsertRowId());
  }
  return ids;
}

void runForProject(SqliteConnection& db, const char* sql, std::int64_t projectId) {
  db.prepare(sql).bind(1, projectId).run();
}

}  // namespace

GprStoreRepository::GprStoreRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::int64_t GprStoreRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

// No row gives an empty optional, which tells a project without a group photo from a failure,
// which throws.
QCoro::Task<std::optional<GprGroupImage>> GprStoreRepository::getGroupImage(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) -> std::optional<GprGroupImage> {
    std::vector<GprGroupImage> images =
        record_queries::selectAll<GprGroupImage>(db, "SELECT * FROM gpr_group_image WHERE project_id = ?", projectId);
    if (images.empty()) return std::nullopt;
    return std::move(images.front());
  });
  co_return co_await task;
}

QCoro::Task<> GprStoreRepository::setGroupImage(std::int64_t projectId, QString storedPath, std::optional<std::int64_t> width,
                                                std::optional<std::int64_t> height) {
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, storedPath = std::move(storedPath), width, height, now](SqliteConnection& db) {
    // One transaction, so that a failing insert does not leave the project without its group photo.
    SqliteTransaction transaction(db);
    // Delete and insert together keep one group photo per project. The replacement is a new row
    // with its own created_at, not an update of the old one.
    runForProject(db, "DELETE FROM gpr_group_image WHERE project_id = ?", projectId);
    SqliteStatement insert = db.prepare(
        "INSERT INTO gpr_group_image (project_id, stored_path, width, height, created_at) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, projectId).bind(2, storedPath);
    bindOrNull(insert, 3, width);
    bindOrNull(insert, 4, height);
    insert.bind(5, now).run();
    transaction.commit();
  });
  co_await task;
}

// Changes nothing when the project has no group photo. The stored path and created_at stay as they
// are.
QCoro::Task<> GprStoreRepository::updateGroupImageDimensions(std::int64_t projectId, std::int64_t width, std::int64_t height) {
  auto task = _database.run([projectId, width, height](SqliteConnection& db) {
    db.prepare("UPDATE gpr_group_image SET width = ?, height = ? WHERE project_id = ?")
        .bind(1, width)
        .bind(2, height)
        .bind(3, projectId)
        .run();
  });
  co_await task;
}

// The recycled faces go too, because their boxes belong to the photo being removed. Only rows are
// deleted here: the image file stays, and the single photos are not touched.
QCoro::Task<> GprStoreRepository::deleteGroupImageAndFaces(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    runForProject(db, "DELETE FROM gpr_group_face_recycle WHERE project_id = ?", projectId);
    runForProject(db, "DELETE FROM gpr_group_face WHERE project_id = ?", projectId);
    runForProject(db, "DELETE FROM gpr_group_image WHERE project_id = ?", projectId);
    transaction.commit();
  });
  co_await task;
}

// Ordered by id, so photos keep the order of their insertion.
QCoro::Task<std::vector<GprIdImage>> GprStoreRepository::listIdImages(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return record_queries::selectAll<GprIdImage>(db, "SELECT * FROM gpr_id_image WHERE project_id = ? ORDER BY id ASC",
                                                 projectId);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> GprStoreRepository::insertIdImage(std::int64_t projectId, QString displayName, QString storedPath,
                                                            std::optional<std::int64_t> width,
                                                            std::optional<std::int64_t> height, QByteArray feature) {
  std::vector<GprIdImageInsertRow> rows(1);
  rows[0] = GprIdImageInsertRow{std::move(displayName), std::move(storedPath), width, height, std::move(feature)};
  // One row in gives one id out, so front() is valid here.
  const std::vector<std::int64_t> ids = co_await insertIdImages(projectId, std::move(rows));
  co_return ids.front();
}

QCoro::Task<std::vector<std::int64_t>> GprStoreRepository::insertIdImages(std::int64_t projectId,
                                                                          std::vector<GprIdImageInsertRow> rows) {
  // An empty batch returns before any database work. Otherwise all photos are stored or none, and
  // the ids come back in the order of the rows.
  if (rows.empty()) co_return std::vector<std::int64_t>{};
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, rows = std::move(rows), now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement insert = db.prepare(
        "INSERT INTO gpr_id_image (project_id, display_name, stored_path, width, height, feature, created_at, avatar_x, "
        "avatar_y, avatar_w, avatar_h) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, NULL)");
    std::vector<std::int64_t> ids;
    for (const GprIdImageInsertRow& row : rows) {
      insert.reset();
      insert.bind(1, projectId).bind(2, row.displayName).bind(3, row.storedPath);
      bindOrNull(insert, 4, row.width);
      bindOrNull(insert, 5, row.height);
      insert.bindBlob(6, row.feature).bind(7, now).run();
      ids.push_back(db.lastInsertRowId());
    }
    transaction.commit();
    return ids;
  });
  co_return co_await task;
}

QCoro::Task<> GprStoreRepository::updateIdImageClusterFields(std::int64_t idImageId, QByteArray feature, GprFaceBox avatar) {
  std::vector<GprIdImageClusterUpdate> updates(1);
  updates[0] = GprIdImageClusterUpdate{idImageId, std::move(feature), avatar};
  co_await updateIdImagesClusterFields(std::move(updates));
}

// Writes the feature together with the avatar box, so the two always come from the same update.
// Ids without a row are passed over silently, and an empty batch does nothing.
QCoro::Task<> GprStoreRepository::updateIdImagesClusterFields(std::vector<GprIdImageClusterUpdate> updates) {
  if (updates.empty()) co_return;
  auto task = _database.run([updates = std::move(updates)](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement update = db.prepare(
        "UPDATE gpr_id_image SET feature = ?, avatar_x = ?, avatar_y = ?, avatar_w = ?, avatar_h = ? WHERE id = ?");
    for (const GprIdImageClusterUpdate& entry : updates) {
      update.reset();
      update.bindBlob(1, entry.feature)
          .bind(2, entry.avatar.x)
          .bind(3, entry.avatar.y)
          .bind(4, entry.avatar.width)
          .bind(5, entry.avatar.height)
          .bind(6, entry.idImageId)
          .run();
    }
    transaction.commit();
  });
  co_await task;
}

// Renames the photo only. Faces keep their own copy of the name in matched_name, which
// syncGroupFaceMatchedNamesForIdImage brings up to date.
QCoro::Task<> GprStoreRepository::updateIdImageDisplayName(std::int64_t idImageId, QString name) {
  auto task = _database.run([idImageId, name = std::move(name)](SqliteConnection& db) {
    db.prepare("UPDATE gpr_id_image SET display_name = ? WHERE id = ?").bind(1, name).bind(2, idImageId).run();
  });
  co_await task;
}

// Touches live faces linked to this photo within the project. Recycled faces keep the name they
// had when they were recycled.
QCoro::Task<> GprStoreRepository::syncGroupFaceMatchedNamesForIdImage(std::int64_t idImageId, QString name,
                                                                      std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.run([idImageId, name = std::move(name), projectId, now](SqliteConnection& db) {
    db.prepare("UPDATE gpr_group_face SET matched_name = ?, updated_at = ? WHERE project_id = ? AND id_image_id = ?")
        .bind(1, name)
        .bind(2, now)
        .bind(3, projectId)
        .bind(4, idImageId)
        .run();
  });
  co_await task;
}

// Works in three steps: read the paths, change the rows in one transaction, then remove the file.
// The file goes only after the commit, so a failed transaction leaves both the row and its photo.
QCoro::Task<> GprStoreRepository::deleteIdImage(std::int64_t idImageId, std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.run([idImageId, projectId, now](SqliteConnection& db) -> std::optional<std::pair<QString, QString>> {
    SqliteStatement select = db.prepare(
        "SELECT i.stored_path, p.path FROM gpr_id_image i LEFT JOIN gpr_projects p ON p.id = i.project_id "
        "WHERE i.id = ? AND i.project_id = ?");
    select.bind(1, idImageId).bind(2, projectId);
    // A photo that is missing or belongs to another project ends the call, with neither rows nor
    // files changed.
    if (!select.step()) return std::nullopt;
    // The left join still finds a photo whose project row is gone. Its folder is then empty, and
    // the file is kept.
    std::pair<QString, QString> paths{select.text(0), select.isNull(1) ? QString() : select.text(1)};
    // Ends the read before the transaction begins. The texts have already been copied into the
    // pair.
    select.reset();
    SqliteTransaction transaction(db);
    // Faces linked to the photo become unmatched but keep their box, feature and grid seat. This
    // comes before the delete, so no face is left pointing to a missing photo.
    db.prepare(
          "UPDATE gpr_group_face SET id_image_id = NULL, matched_name = NULL, match_score = NULL, updated_at = ? "
          "WHERE project_id = ? AND id_image_id = ?")
        .bind(1, now)
        .bind(2, projectId)
        .bind(3, idImageId)
        .run();
    db.prepare("DELETE FROM gpr_id_image WHERE id = ?").bind(1, idImageId).run();
    transaction.commit();
    return paths;
  });
  const std::optional<std::pair<QString, QString>> paths = co_await task;
  // A file that cannot be deleted, or is gone already, does not fail the deletion of its row.
  if (!paths) co_return;
  if (const QString file = gprIdPhotoFileToDelete(paths->first, paths->second); !file.isEmpty()) QFile::remove(file);
}

QCoro::Task<std::vector<GprGroupFace>> GprStoreRepository::listGroupFaces(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return record_queries::selectAll<GprGroupFace>(
        db, "SELECT * FROM gpr_group_face WHERE project_id = ? ORDER BY id ASC", projectId);
  });
  co_return co_await task;
}

// Replaces all live faces of the project. There is no early return for an empty list, since that
// is how a project's faces are cleared. Recycled faces stay.
QCoro::Task<std::vector<std::int64_t>> GprStoreRepository::insertGroupFaces(std::int64_t projectId,
                                                                            std::vector<GprGroupFaceInsertRow> rows) {
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, rows = std::move(rows), now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    runForProject(db, "DELETE FROM gpr_group_face WHERE project_id = ?", projectId);
    std::vector<std::int64_t> ids = insertFaces(db, projectId, rows, now);
    transaction.commit();
    return ids;
  });
  co_return co_await task;
}

// Adds to the existing faces instead of replacing them, so here an empty list has nothing to do.
QCoro::Task<std::vector<std::int64_t>> GprStoreRepository::appendGroupFaces(std::int64_t projectId,
                                                                            std::vector<GprGroupFaceInsertRow> rows) {
  if (rows.empty()) co_return std::vector<std::int64_t>{};
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, rows = std::move(rows), now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    std::vector<std::int64_t> ids = insertFaces(db, projectId, rows, now);
    transaction.commit();
    return ids;
  });
  co_return co_await task;
}

QCoro::Task<> GprStoreRepository::updateGroupFaceMatch(std::int64_t faceId, std::optional<std::int64_t> idImageId,
                                                       std::optional<double> matchScore, std::optional<QString> matchedName) {
  std::vector<GprGroupFaceMatchUpdate> updates(1);
  updates[0] = GprGroupFaceMatchUpdate{faceId, idImageId, matchScore, std::move(matchedName)};
  co_await updateGroupFaceMatches(std::move(updates));
}

// The photo link, score and name are written as one set. An empty optional stores NULL, so an
// update with all three empty clears the match rather than leaving old values.
QCoro::Task<> GprStoreRepository::updateGroupFaceMatches(std::vector<GprGroupFaceMatchUpdate> updates) {
  if (updates.empty()) co_return;
  const std::int64_t now = nowMs();
  auto task = _database.run([updates = std::move(updates), now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement update = db.prepare(
        "UPDATE gpr_group_face SET id_image_id = ?, match_score = ?, matched_name = ?, updated_at = ? WHERE id = ?");
    for (const GprGroupFaceMatchUpdate& entry : updates) {
      update.reset();
      bindOrNull(update, 1, entry.idImageId);
      bindOrNull(update, 2, entry.matchScore);
      bindOrNull(update, 3, entry.matchedName);
      update.bind(4, now).bind(5, entry.faceId).run();
    }
    transaction.commit();
  });
  co_await task;
}

// Sets the seat and the match in the same statement, and all updates in one transaction, so
// readers do not find a half-rearranged grid. The seat is mandatory here, while the match values
// may be empty and then become NULL.
QCoro::Task<> GprStoreRepository::batchUpdateFaceGridAndMatch(std::vector<GprGroupFaceSeatUpdate> updates) {
  const std::int64_t now = nowMs();
  auto task = _database.run([updates = std::move(updates), now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement update = db.prepare(
        "UPDATE gpr_group_face SET grid_row = ?, grid_col = ?, matched_name = ?, match_score = ?, id_image_id = ?, "
        "updated_at = ? WHERE id = ?");
    for (const GprGroupFaceSeatUpdate& entry : updates) {
      update.reset();
      update.bind(1, entry.gridRow).bind(2, entry.gridCol);
      bindOrNull(update, 3, entry.matchedName);
      bindOrNull(update, 4, entry.matchScore);
      bindOrNull(update, 5, entry.idImageId);
      update.bind(6, now).bind(7, entry.id).run();
    }
    transaction.commit();
  });
  co_await task;
}

// Latest deletion first, unlike the live faces, which are listed by id.
QCoro::Task<std::vector<GprRecycledGroupFace>> GprStoreRepository::listRecycledGroupFaces(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return record_queries::selectAll<GprRecycledGroupFace>(
        db, "SELECT * FROM gpr_group_face_recycle WHERE project_id = ? ORDER BY deleted_at DESC", projectId);
  });
  co_return co_await task;
}

// Reads just the four box columns, which avoids loading the feature and landmark blobs.
QCoro::Task<std::vector<GprRecycleBox>> GprStoreRepository::listGroupFaceRecycleBoxesForFilter(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement select = db.prepare("SELECT x, y, width, height FROM gpr_group_face_recycle WHERE project_id = ?");
    select.bind(1, projectId);
    std::vector<GprRecycleBox> boxes;
    while (select.step()) boxes.push_back({select.real(0), select.real(1), select.real(2), select.real(3)});
    return boxes;
  });
  co_return co_await task;
}

// The recycled values come from the passed face and not from the table, so a stale copy would be
// recycled as it stands.
QCoro::Task<> GprStoreRepository::moveGroupFaceToRecycle(GprGroupFace face) {
  const std::int64_t now = nowMs();
  auto task = _database.run([face = std::move(face), now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM gpr_group_face WHERE id = ? AND project_id = ?").bind(1, face.id).bind(2, face.projectId).run();
    // A face that is already gone gives 0 changed rows and no insert, so recycling the same face
    // twice adds one entry. The count must be read before any other write.
    if (gpr_sql::rowsChanged(db) > 0) {
      SqliteStatement insert = db.prepare(std::string("INSERT INTO gpr_group_face_recycle (") + kFaceColumns +
                                          ", deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      insert.bind(1, face.projectId);
      GprFaceValues::of(face).bindTo(insert, 2);
      // Parameter 14 keeps the face's own last update, and 15 records the time of deletion.
      insert.bind(14, face.updatedAt).bind(15, now).run();
    }
    transaction.commit();
  });
  co_await task;
}

// The copy is made inside SQL, so the blobs need not be loaded. The face returns with a new id and
// the current time as updated_at, but with its old seat and match. For an unknown id or another
// project's face, both statements affect nothing.
QCoro::Task<> GprStoreRepository::restoreRecycledGroupFace(std::int64_t projectId, std::int64_t recycledFaceId) {
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, recycledFaceId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.prepare(std::string("INSERT INTO gpr_group_face (") + kFaceColumns +
               ") SELECT project_id, x, y, width, height, confidence, feature, landmark_blob, grid_row, grid_col, "
               "matched_name, match_score, id_image_id, ? FROM gpr_group_face_recycle WHERE id = ? AND project_id = ?")
        .bind(1, now)
        .bind(2, recycledFaceId)
        .bind(3, projectId)
        .run();
    // Runs after the copy, which needs the row. The shared transaction keeps the face from being
    // in both tables or in neither.
    db.prepare("DELETE FROM gpr_group_face_recycle WHERE id = ? AND project_id = ?")
        .bind(1, recycledFaceId)
        .bind(2, projectId)
        .run();
    transaction.commit();
  });
  co_await task;
}

// Puts a face straight into the recycle table, without a live row to remove. Seat and match are
// NULL, because the snapshot carries none.
QCoro::Task<> GprStoreRepository::insertRecycledGroupFaceSnapshot(std::int64_t projectId, GprFaceBox box,
                                                                  std::optional<double> confidence, QByteArray feature,
                                                                  std::optional<QByteArray> landmarkBlob) {
  const std::int64_t now = nowMs();
  // Copies every argument into the closure, so the statement does not depend on the coroutine's
  // parameters.
  auto task = _database.run([=](SqliteConnection& db) {
    SqliteStatement insert = db.prepare(std::string("INSERT INTO gpr_group_face_recycle (") + kFaceColumns +
                                        ", deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, NULL, NULL, ?, ?)");
    insert.bind(1, projectId).bind(2, box.x).bind(3, box.y).bind(4, box.width).bind(5, box.height);
    bindOrNull(insert, 6, confidence);
    insert.bindBlob(7, feature);
    bindBlobOrNull(insert, 8, landmarkBlob);
    // The five literal NULLs take no parameter, so updated_at is 9 and deleted_at 10, though they
    // are columns 14 and 15.
    insert.bind(9, now).bind(10, now).run();
  });
  co_await task;
}
