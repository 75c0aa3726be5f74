// Statement helpers of the roster's repositories.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "data/sqlite_database.h"

namespace gpr_sql {

// Binds the value, or SQL NULL when it is empty. Blobs go through bindBlobOrNull, which calls
// bindBlob instead.
template <class T>
void bindOrNull(SqliteStatement& statement, int index, const std::optional<T>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index, nullptr);
  }
}

APP_EXPORT void bindBlobOrNull(SqliteStatement& statement, int index, const std::optional<QByteArray>& value);
// Counts only the connection's latest completed insert, update or delete.
APP_EXPORT std::int64_t rowsChanged(SqliteConnection& db);

}  // namespace gpr_sql
