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
