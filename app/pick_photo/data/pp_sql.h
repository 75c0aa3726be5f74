// Statement helpers of the pick repositories: rows written from column lists, records read from statements,
// and the lenient readers of columns that older rows may hold in another type.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_export.h"
#include "data/record_queries.h"
#include "data/record_row.h"
#include "data/sqlite_database.h"

// One column of a written row; an invalid QVariant writes NULL.
struct PpColumnValue {
  const char* column;
  QVariant value;
};
using PpRowValues = std::vector<PpColumnValue>;

namespace pp_sql {

APP_EXPORT QVariant integer(std::int64_t value);
APP_EXPORT QVariant integerOrNull(const std::optional<std::int64_t>& value);
APP_EXPORT QVariant textOrNull(const std::optional<QString>& value);

// Binds integers, reals and texts; an invalid or null value binds NULL.
APP_EXPORT void bindValue(SqliteStatement& statement, int index, const QVariant& value);
// "INSERT INTO <table> (<columns>) VALUES (?, ...)" for the columns of `values`.
APP_EXPORT std::string insertSql(const char* table, const PpRowValues& values);
// Binds every value from parameter 1 on.
APP_EXPORT void bindAll(SqliteStatement& statement, const PpRowValues& values);
// INSERT of the columns; the new row id.
APP_EXPORT std::int64_t insertRow(SqliteConnection& db, const char* table, const PpRowValues& values);
// UPDATE of the columns of row `id`; the number of rows changed.
APP_EXPORT std::int64_t updateRowById(SqliteConnection& db, const char* table, const PpRowValues& values, std::int64_t id);
// Runs a statement taking one integer; the number of rows changed.
APP_EXPORT std::int64_t runWithId(SqliteConnection& db, std::string_view sql, std::int64_t id);
// Rows changed by the connection's last statement.
APP_EXPORT std::int64_t changes(SqliteConnection& db);
// The first column of the first row of a statement taking one integer; none for no row or NULL.
APP_EXPORT std::optional<std::int64_t> scalar(SqliteConnection& db, std::string_view sql, std::int64_t id);

using record_queries::readAll;
using record_queries::selectAll;

// The record of the first row of a statement taking one integer, or none.
template <class Record>
std::optional<Record> selectOne(SqliteConnection& db, std::string_view sql, std::int64_t id) {
  std::vector<Record> records = selectAll<Record>(db, sql, id);
  if (records.empty()) return std::nullopt;
  return std::move(records.front());
}

// The value of a column in its text form, whatever its stored type; none for NULL or a missing column.
APP_EXPORT std::optional<QString> anyAsText(const RecordRow& row, const QString& key);
// A whole decimal integer in the 64-bit range; none for anything else.
APP_EXPORT std::optional<std::int64_t> parseInteger(const std::optional<QString>& text);

}  // namespace pp_sql
