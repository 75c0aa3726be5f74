// Records read from statements, for the repositories of every tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_row.h"
#include "data/sqlite_database.h"

namespace record_queries {

// Every remaining row of the statement as a record (Record::fromMap of a RecordRow).
template <class Record>
std::vector<Record> readAll(SqliteStatement& statement) {
  std::vector<Record> records;
  const StatementRecordRow row(statement);
  while (statement.step()) records.push_back(Record::fromMap(row));
  return records;
}

// Every row of a statement that takes one id, as records.
template <class Record>
std::vector<Record> selectAll(SqliteConnection& db, std::string_view sql, std::int64_t id) {
  SqliteStatement statement = db.prepare(sql);
  statement.bind(1, id);
  return readAll<Record>(statement);
}

// The first `limit` rows of each listed project of `table` by import ("project_id, created_at ASC"), in one
// query; a project without rows has no entry. The records carry the owner as `projectId`.
template <class Record>
std::map<std::int64_t, std::vector<Record>> firstOfEachProject(SqliteConnection& db, std::string_view table,
                                                               const std::vector<std::int64_t>& projectIds,
                                                               std::size_t limit) {
  std::string list;
  for (std::size_t i = 0; i < projectIds.size(); ++i) list += i == 0 ? "?" : ",?";
  SqliteStatement statement = db.prepare("SELECT * FROM " + std::string(table) + " WHERE project_id IN (" + list +
                                         ") ORDER BY project_id, created_at ASC");
  for (std::size_t i = 0; i < projectIds.size(); ++i) statement.bind(static_cast<int>(i + 1), projectIds[i]);
  std::map<std::int64_t, std::vector<Record>> firsts;
  const StatementRecordRow row(statement);
  while (statement.step()) {
    Record record = Record::fromMap(row);
    std::vector<Record>& first = firsts[record.projectId];
    if (first.size() < limit) first.push_back(std::move(record));
  }
  return firsts;
}

}  // namespace record_queries
