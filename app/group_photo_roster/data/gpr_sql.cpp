/*
 * Binds optional blobs and reports how many rows the last statement changed.
 */
#include "group_photo_roster/data/gpr_sql.h"

namespace gpr_sql {

void bindBlobOrNull(SqliteStatement& statement, int index, const std::optional<QByteArray>& value) {
  if (value) {
    statement.bindBlob(index, *value);
  } else {
    statement.bind(index, nullptr);
  }
}

// Ask directly after the statement, before another write.
std::int64_t rowsChanged(SqliteConnection& db) { return db.queryInt64("SELECT changes()").value_or(0); }

}  // namespace gpr_sql
