// Statement helpers of the best-group repositories.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_export.h"
#include "data/record_row.h"
#include "data/sqlite_database.h"

namespace ogp_sql {

// Faces with their photo's columns under the names OgpFaceModel::fromMap reads; a filter follows.
inline constexpr const char* kJoinedFaces =
    "SELECT ogp_faces.*, ogp_images.id as img_id, ogp_images.project_id, ogp_images.path as image_path, "
    "ogp_images.source_path as image_source_path, ogp_images.width as image_width, ogp_images.height as image_height, "
    "ogp_images.file_size as image_file_size, ogp_images.created_at as image_created_at, "
    "ogp_images.star_rating as image_star_rating FROM ogp_faces JOIN ogp_images ON ogp_faces.image_id = ogp_images.id ";
// The faces of one project's photos that are not deleted; binds the project id.
inline constexpr const char* kProjectFacesFilter = "WHERE ogp_images.project_id = ? AND ogp_images.is_deleted = 0";

// "?, ?, ?" with `count` placeholders, for IN lists.
APP_EXPORT std::string placeholderList(std::size_t count);
// Binds every id from parameter `first` on.
APP_EXPORT void bindIdList(SqliteStatement& statement, const std::vector<std::int64_t>& ids, int first = 1);

template <class T>
void bindOrNull(SqliteStatement& statement, int index, const std::optional<T>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index, nullptr);
  }
}

APP_EXPORT std::int64_t rowsChanged(SqliteConnection& db);

// The records of every remaining row.
template <class Record>
std::vector<Record> records(SqliteStatement& statement) {
  std::vector<Record> out;
  const StatementRecordRow row(statement);
  while (statement.step()) out.push_back(Record::fromMap(row));
  return out;
}

// The first column of the first row of a statement taking one integer; none for no row or NULL.
APP_EXPORT std::optional<std::int64_t> firstInt(SqliteConnection& db, const char* sql, std::int64_t argument);

}  // namespace ogp_sql
