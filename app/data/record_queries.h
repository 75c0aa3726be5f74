// Records read from statements, for the repositories of every tool.
#pragma once

#include <cstdint>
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

}  // namespace record_queries
