/*
 * Runs the SQL for the sp_images table as jobs handed to the database, reads through `run` and
 * changes through `runWrite`. Reads by project share `query` and updates with integer values share
 * `write`; statements that bind text or loop over a list build their own job. Each job owns the
 * SQL and values it needs, so it does not lean on the caller's arguments. Updates of a single
 * photo go by id alone and do not look at is_deleted.
 */
#include "smart_pick/data/sp_image_repository.h"

#include <QStringList>

#include <algorithm>
#include <string>

#include "data/app_database.h"
#include "data/record_row.h"
#include "utils/file_util.h"

namespace {

// Has to end inside the WHERE clause: getProjectImagesByIds appends " AND id = ?" to it, which
// makes the project placeholder 1 and the photo placeholder 2.
constexpr const char* kProjectRows = "SELECT * FROM sp_images WHERE project_id = ? AND is_deleted = 0";

// The manual and the AI column of a mark kind; `all` has none.
struct MarkColumns {
  const char* manual;
  const char* ai;
};

MarkColumns columnsOf(SpPhotoFilterKind kind) {
  switch (kind) {
    case SpPhotoFilterKind::closedEye: return {"m_closed_eye", "ai_closed_eye"};
    case SpPhotoFilterKind::blur: return {"m_blur", "ai_blur"};
    case SpPhotoFilterKind::overexposure: return {"m_overexposure", "ai_overexposure"};
    case SpPhotoFilterKind::underexposure: return {"m_underexposure", "ai_underexposure"};
    case SpPhotoFilterKind::duplicate: return {"m_duplicate", "ai_duplicate"};
    // Leaves the switch for the null pair below, which markStatement takes as nothing to update.
    // There is no default case, so a compiler can warn about a kind that is not handled.
    case SpPhotoFilterKind::all: break;
  }
  return {nullptr, nullptr};
}

// The update of one photo's mark; empty for `all`. Column names come from the fixed table above.
std::string markStatement(SpPhotoFilterKind kind, bool marked) {
  const MarkColumns columns = columnsOf(kind);
  if (!columns.manual) return {};
  // For `blur`, marking gives "UPDATE sp_images SET m_blur = 1 WHERE id = ?" and unmarking gives
  // "UPDATE sp_images SET m_blur = 0, ai_blur = 0 WHERE id = ?".
  const std::string update = std::string("UPDATE sp_images SET ") + columns.manual;
  if (marked) return update + " = 1 WHERE id = ?";
  return update + " = 0, " + columns.ai + " = 0 WHERE id = ?";
}

void bindValue(SqliteStatement& statement, int index, const QVariant& value) {
  // QVariantMap::value returns an invalid QVariant for an absent key, so a photo imported without
  // a width stores NULL and is found later by getImagesWithoutDimensions. Values other than
  // strings are stored as integers.
  if (!value.isValid() || value.isNull()) {
    statement.bind(index, nullptr);
  } else if (value.typeId() == QMetaType::QString) {
    statement.bind(index, value.toString());
  } else {
    statement.bind(index, static_cast<std::int64_t>(value.toLongLong()));
  }
}

}  // namespace

SpImageRepository::SpImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<SpImage>> SpImageRepository::query(const char* sql, std::int64_t projectId) {
  // The SQL is copied into the job, and its one placeholder must be the project id.
  auto task = _database.run([sql = std::string(sql), projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(sql);
    statement.bind(1, projectId);
    std::vector<SpImage> images;
    // One row view serves the whole loop: it refers to the statement, so each fromMap call reads
    // the row that the last step reached.
    const StatementRecordRow row(statement);
    while (statement.step()) images.push_back(SpImage::fromMap(row));
    return images;
  });
  co_return co_await task;
}

QCoro::Task<> SpImageRepository::write(std::string sql, std::vector<std::int64_t> values) {
  auto task = _database.runWrite([sql = std::move(sql), values = std::move(values)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(sql);
    // SQLite numbers placeholders from 1 while the vector starts at 0, so `values` must list its
    // entries in the order of the question marks, including the id in the WHERE clause.
    for (std::size_t i = 0; i < values.size(); ++i) statement.bind(int(i) + 1, values[i]);
    statement.run();
  });
  co_await task;
}

QCoro::Task<std::vector<SpImage>> SpImageRepository::getProjectImages(std::int64_t projectId) {
  auto reading = query(kProjectRows, projectId);
  std::vector<SpImage> images = co_await reading;
  // Each base name is lowered once here rather than in every comparison: a pick reloads after every photo.
  std::vector<std::pair<QString, SpImage>> named;
  named.reserve(images.size());
  for (SpImage& image : images) {
    // "/a/IMG_2.JPG" becomes "img_2.jpg". Without a slash lastIndexOf gives -1, so mid(0) keeps
    // the whole path.
    QString lowered = image.path.mid(image.path.lastIndexOf(u'/') + 1).toLower();
    named.emplace_back(std::move(lowered), std::move(image));
  }
  // Stable, so photos whose names compare equal, such as the same name in two folders, keep the
  // order the query gave them.
  std::ranges::stable_sort(named, [](const auto& a, const auto& b) {
    return FileUtil::compareLoweredFileNames(a.first, b.first) < 0;
  });
  // The entries were moved from above; without clearing, the sorted photos would be appended
  // behind those emptied ones.
  images.clear();
  for (auto& entry : named) images.push_back(std::move(entry.second));
  co_return images;
}

QCoro::Task<std::vector<SpImage>> SpImageRepository::getProjectImagesPickOrder(std::int64_t projectId) {
  auto reading = query("SELECT * FROM sp_images WHERE project_id = ? AND is_deleted = 0 ORDER BY id ASC", projectId);
  co_return co_await reading;
}

QCoro::Task<std::vector<SpImage>> SpImageRepository::getProjectImagesByIds(std::int64_t projectId,
                                                                          std::vector<std::int64_t> imageIds) {
  // No ids means no database job at all.
  if (imageIds.empty()) co_return std::vector<SpImage>{};
  auto task = _database.run([projectId, imageIds = std::move(imageIds)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(std::string(kProjectRows) + " AND id = ?");
    std::vector<SpImage> images;
    images.reserve(imageIds.size());
    const StatementRecordRow row(statement);
    for (const std::int64_t id : imageIds) {
      // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
      // reset comes before both binds.
      statement.reset();
      statement.bind(1, projectId);
      statement.bind(2, id);
      // An id that matches no row adds nothing, so the result can be shorter than `imageIds`; an
      // id given twice returns its photo twice.
      if (statement.step()) images.push_back(SpImage::fromMap(row));
    }
    return images;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<SpImage>> SpImageRepository::getImagesWithoutDimensions(std::int64_t projectId) {
  // One missing side is enough to list a photo, and the rows come in no promised order.
  auto reading = query(
      "SELECT * FROM sp_images WHERE project_id = ? AND is_deleted = 0 AND (width IS NULL OR height IS NULL)",
      projectId);
  co_return co_await reading;
}

QCoro::Task<> SpImageRepository::updateImageDimensions(std::int64_t imageId, std::int64_t width, std::int64_t height) {
  auto writing = write("UPDATE sp_images SET width = ?, height = ? WHERE id = ?", {width, height, imageId});
  co_await writing;
}

QCoro::Task<> SpImageRepository::batchInsertImages(QList<QVariantMap> rows, std::int64_t projectId) {
  if (rows.isEmpty()) co_return;
  // Read once before the job, so created_at ties within a batch and the cover query falls back to
  // the id to order its photos.
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([rows = std::move(rows), projectId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    // Six values are bound; the twelve zeros after them start a row as not deleted, without manual
    // or AI marks, and with analysis_state 0, which is `idle`.
    SqliteStatement insert = db.prepare(
        "INSERT INTO sp_images (project_id, path, width, height, file_size, created_at, is_deleted, m_closed_eye, "
        "m_blur, m_overexposure, m_underexposure, m_duplicate, ai_closed_eye, ai_blur, ai_overexposure, "
        "ai_underexposure, ai_duplicate, analysis_state) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    for (const QVariantMap& row : rows) {
      insert.reset();
      // A reset alone keeps the old bindings in SQLite; clearing them keeps one row's values from
      // reaching the next.
      insert.clearBindings();
      insert.bind(1, projectId);
      bindValue(insert, 2, row.value(QStringLiteral("path")));
      bindValue(insert, 3, row.value(QStringLiteral("width")));
      bindValue(insert, 4, row.value(QStringLiteral("height")));
      bindValue(insert, 5, row.value(QStringLiteral("file_size")));
      insert.bind(6, now);
      insert.run();
    }
    // Reached only when each row has been inserted; an exception in the loop skips the commit.
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<std::map<std::int64_t, QStringList>> SpImageRepository::getCoverPathsForProjects(
    std::vector<std::int64_t> projectIds) {
  if (projectIds.empty()) co_return std::map<std::int64_t, QStringList>{};
  QStringList placeholders;
  // Three ids give "?,?,?". Only question marks enter the SQL text; the ids themselves are bound
  // in the job.
  for (std::size_t i = 0; i < projectIds.size(); ++i) placeholders.append(QStringLiteral("?"));
  const std::string sql = QStringLiteral(
                              "SELECT project_id, path FROM sp_images WHERE is_deleted = 0 AND project_id IN (%1) "
                              "ORDER BY project_id, created_at ASC, id ASC")
                              .arg(placeholders.join(QLatin1Char(',')))
                              .toStdString();
  auto task = _database.run([sql, projectIds = std::move(projectIds)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(sql);
    for (std::size_t i = 0; i < projectIds.size(); ++i) statement.bind(int(i) + 1, projectIds[i]);
    std::map<std::int64_t, QStringList> covers;
    while (statement.step()) {
      QStringList& paths = covers[statement.int64(0)];
      // The query returns all photos of these projects, so from a project's third row on the loop
      // only steps past. The map entry is created by a project's first row.
      if (paths.size() < 2) paths.append(statement.text(1));
    }
    return covers;
  });
  co_return co_await task;
}

QCoro::Task<> SpImageRepository::setAnalysisState(std::int64_t imageId, SpImageAnalysisState state) {
  // Stores the enumerator's number, the same form spImageAnalysisStateFromDb reads back.
  auto writing = write("UPDATE sp_images SET analysis_state = ? WHERE id = ?", {spIndex(state), imageId});
  co_await writing;
}

QCoro::Task<> SpImageRepository::updateImageAiAnalysis(std::int64_t imageId, bool closedEye, bool blur,
                                                       bool overexposure, bool underexposure) {
  // The flags widen to 1 or 0. The literal 3 is the index of `done` and must follow the enum.
  // Since ai_duplicate is cleared here, setAiDuplicateFlag has to run after this call for the same
  // photo, or its mark is lost.
  auto writing = write(
      "UPDATE sp_images SET ai_closed_eye = ?, ai_blur = ?, ai_overexposure = ?, ai_underexposure = ?, "
      "ai_duplicate = 0, analysis_state = 3, analysis_error = '' WHERE id = ?",
      {closedEye, blur, overexposure, underexposure, imageId});
  co_await writing;
}

QCoro::Task<> SpImageRepository::markImageUnreadable(std::int64_t imageId, QString reason) {
  // Builds its own job because `write` binds integers only and the reason is text.
  auto task = _database.runWrite([imageId, reason = std::move(reason)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "UPDATE sp_images SET ai_closed_eye = 0, ai_blur = 0, ai_overexposure = 0, ai_underexposure = 0, "
        "ai_duplicate = 0, analysis_state = ?, analysis_error = ? WHERE id = ?");
    statement.bind(1, spIndex(SpImageAnalysisState::unreadable)).bind(2, reason).bind(3, imageId);
    statement.run();
  });
  co_await task;
}

QCoro::Task<> SpImageRepository::setAiDuplicateFlag(std::int64_t imageId, bool duplicate) {
  // Touches neither the analysis state nor the manual duplicate mark.
  auto writing = write("UPDATE sp_images SET ai_duplicate = ? WHERE id = ?", {duplicate, imageId});
  co_await writing;
}

QCoro::Task<> SpImageRepository::resetAiAndAnalysisForProject(std::int64_t projectId) {
  // Manual marks survive this reset, so a photo with m_blur = 1 keeps it while its analysis
  // returns to `idle`.
  auto writing = write(
      "UPDATE sp_images SET ai_closed_eye = 0, ai_blur = 0, ai_overexposure = 0, ai_underexposure = 0, "
      "ai_duplicate = 0, analysis_state = 0, analysis_error = '' WHERE project_id = ? AND is_deleted = 0",
      {projectId});
  co_await writing;
}

QCoro::Task<> SpImageRepository::resetAllIssueMarksAndAnalysisForProject(std::int64_t projectId) {
  // Unlike resetAiAndAnalysisForProject, this also drops the marks the user set by hand, which no
  // later analysis update here brings back.
  auto writing = write(
      "UPDATE sp_images SET m_closed_eye = 0, m_blur = 0, m_overexposure = 0, m_underexposure = 0, "
      "m_duplicate = 0, ai_closed_eye = 0, ai_blur = 0, ai_overexposure = 0, ai_underexposure = 0, "
      "ai_duplicate = 0, analysis_state = 0, analysis_error = '' WHERE project_id = ? AND is_deleted = 0",
      {projectId});
  co_await writing;
}

QCoro::Task<> SpImageRepository::applyIssueMarkFromMenu(std::int64_t imageId, SpPhotoFilterKind kind, bool marked) {
  const std::string sql = markStatement(kind, marked);
  // markStatement returns an empty text for `all`, and this return keeps it from being prepared as
  // a statement.
  if (sql.empty()) co_return;
  auto writing = write(sql, {imageId});
  co_await writing;
}
