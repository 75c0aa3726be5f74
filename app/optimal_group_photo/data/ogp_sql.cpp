/*
 * Builds the placeholders and the matching binds of an IN list, and reads single integers back.
 */
#include "optimal_group_photo/data/ogp_sql.h"

namespace ogp_sql {

std::string placeholderList(std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ", ?";
  return list;
}

void bindIdList(SqliteStatement& statement, const std::vector<std::int64_t>& ids, int first) {
  int index = first;
  for (const std::int64_t id : ids) statement.bind(index++, id);
}

// SQLite counts the rows of the connection's latest finished INSERT, UPDATE or DELETE, so read it
// before another write runs.
std::int64_t rowsChanged(SqliteConnection& db) { return db.queryInt64("SELECT changes()").value_or(0); }

std::optional<std::int64_t> firstInt(SqliteConnection& db, const char* sql, std::int64_t argument) {
  SqliteStatement statement = db.prepare(sql);
  statement.bind(1, argument);
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  return statement.int64(0);
}

}  // namespace ogp_sql
