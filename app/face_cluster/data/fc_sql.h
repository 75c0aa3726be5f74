// Small statement helpers the face-clustering repositories share.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_export.h"
#include "data/record_queries.h"
#include "data/record_row.h"
#include "data/sqlite_database.h"

class AppClock;

namespace fc_sql {

// "<head> (?, ?, ...)" with one placeholder per value and `tail` after it.
APP_EXPORT std::string withPlaceholders(const char* head, std::size_t count, const char* tail = "");
APP_EXPORT void bindIds(SqliteStatement& statement, const std::vector<std::int64_t>& ids, int first = 1);
// Binds the value, or NULL when there is none.
template <class T>
void bindOptional(SqliteStatement& statement, int index, const std::optional<T>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index, nullptr);
  }
}

// Rows changed by the connection's last statement.
APP_EXPORT std::int64_t changes(SqliteConnection& db);
APP_EXPORT std::int64_t nowMs(const AppClock& clock);
// The ids in order, each once.
APP_EXPORT std::vector<std::int64_t> withoutRepeats(const std::vector<std::int64_t>& ids);

using record_queries::readAll;
using record_queries::selectAll;

// The first column of the first row of a statement that takes one id; none for no row or NULL.
APP_EXPORT std::optional<std::int64_t> scalar(SqliteConnection& db, std::string_view sql, std::int64_t id);
// Runs "<head> (?, ...)" with the ids bound.
APP_EXPORT void runForIds(SqliteConnection& db, const char* head, const std::vector<std::int64_t>& ids);

}  // namespace fc_sql
