#include "face_cluster/data/fc_sql.h"

#include <algorithm>

#include "utils/app_clock.h"

namespace fc_sql {

std::string withPlaceholders(const char* head, std::size_t count, const char* tail) {
  std::string sql = std::string(head) + " (";
  for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ", ?";
  return sql + ")" + tail;
}

void bindIds(SqliteStatement& statement, const std::vector<std::int64_t>& ids, int first) {
  for (std::size_t i = 0; i < ids.size(); ++i) statement.bind(first + static_cast<int>(i), ids[i]);
}

std::int64_t changes(SqliteConnection& db) { return db.queryInt64("SELECT changes()").value_or(0); }

std::int64_t nowMs(const AppClock& clock) { return clock.now().toMSecsSinceEpoch(); }

std::vector<std::int64_t> withoutRepeats(const std::vector<std::int64_t>& ids) {
  std::vector<std::int64_t> unique;
  for (const std::int64_t id : ids) {
    if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
  }
  return unique;
}

std::optional<std::int64_t> scalar(SqliteConnection& db, std::string_view sql, std::int64_t id) {
  SqliteStatement statement = db.prepare(sql);
  statement.bind(1, id);
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  return statement.int64(0);
}

void runForIds(SqliteConnection& db, const char* head, const std::vector<std::int64_t>& ids) {
  SqliteStatement statement = db.prepare(withPlaceholders(head, ids.size()));
  bindIds(statement, ids);
  statement.run();
}

}  // namespace fc_sql
