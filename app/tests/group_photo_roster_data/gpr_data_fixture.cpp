/*
 * Fills the database and folder tree that roster tests start from, using its own INSERT statements
 * so that the starting state does not depend on repository code. The row helpers pass a lambda to
 * write and return the new row id, which tests then use as the project or photo id of later rows.
 * The path and file helpers put folders and one-byte files on disk under the root that gprRoot
 * derives.
 */
#include "gpr_data_fixture.h"

#include <QDir>
#include <QFile>

namespace gpr_test {

// Relies on projectsRoot() ending in "projects" without a trailing slash: chopping those 8
// characters turns ".../projects" into ".../", and the new folder name is appended.
QString GprDataFixture::gprRoot() const {
  QString root = projectsRoot();
  root.chop(QStringLiteral("projects").size());
  return root + QStringLiteral("gpr_projects");
}

std::int64_t GprDataFixture::addGprProject(const QString& name, const QString& path, std::int64_t createdAt) {
  return write([=](SqliteConnection& db) {
    db.prepare("INSERT INTO gpr_projects (name, path, created_at, updated_at) VALUES (?, ?, ?, ?)")
        .bind(1, name)
        .bind(2, path)
        .bind(3, createdAt)
        .bind(4, createdAt)
        .run();
    return db.lastInsertRowId();
  });
}

std::int64_t GprDataFixture::addIdImage(std::int64_t projectId, const QString& name, const QString& storedPath) {
  return write([=](SqliteConnection& db) {
    db.prepare(
          "INSERT INTO gpr_id_image (project_id, display_name, stored_path, feature, created_at) VALUES (?, ?, ?, ?, 0)")
        .bind(1, projectId)
        .bind(2, name)
        .bind(3, storedPath)
        .bindBlob(4, QByteArray(8, '\1'))
        .run();
    return db.lastInsertRowId();
  });
}

// The index sets both the box and the seat: i = 2 gives x = 20 and column 2 in row 1. Name, score
// and photo id are bound together or are all NULL, so a face is never half matched.
std::int64_t GprDataFixture::addGroupFace(std::int64_t projectId, int i, std::optional<std::int64_t> idImageId) {
  return write([=](SqliteConnection& db) {
    SqliteStatement insert = db.prepare(
        "INSERT INTO gpr_group_face (project_id, x, y, width, height, feature, grid_row, grid_col, matched_name, "
        "match_score, id_image_id, updated_at) VALUES (?, ?, 20, 30, 40, ?, 1, ?, ?, ?, ?, 5)");
    insert.bind(1, projectId).bind(2, 10.0 * i).bindBlob(3, QByteArray(8, '\2')).bind(4, i);
    if (idImageId) {
      insert.bind(5, "张三").bind(6, 0.8).bind(7, *idImageId);
    } else {
      insert.bind(5, nullptr).bind(6, nullptr).bind(7, nullptr);
    }
    insert.run();
    return db.lastInsertRowId();
  });
}

// ASSERT_TRUE returns without a value, so this helper has to be void. A failure ends the helper,
// not the calling test.
void GprDataFixture::makeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }

GprGroupFaceInsertRow GprDataFixture::seatedFrontRowFace(double x, double y, double side, std::int64_t column,
                                                          QByteArray feature) {
  GprGroupFaceInsertRow row;
  row.x = x;
  row.y = y;
  row.width = side;
  row.height = side;
  row.gridRow = 1;
  row.gridCol = column;
  row.feature = std::move(feature);
  return row;
}

void GprDataFixture::touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
}

}  // namespace gpr_test
