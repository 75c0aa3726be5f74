/*
 * Turns lists of columns and values into parameterised INSERT and UPDATE statements, runs them,
 * and reads single values back. The SQL text and bindAll walk the same list, so placeholder n
 * belongs to value n and the list must not change in between. Values are bound, but table and
 * column names go into the text unquoted and must be valid identifiers. Row counts come from
 * changes(), which has to be called before another write on the same connection.
 */
#include "pick_photo/data/pp_sql.h"

#include <QMetaType>

#include <string>

namespace pp_sql {

QVariant integer(std::int64_t value) { return QVariant::fromValue<qlonglong>(value); }

QVariant integerOrNull(const std::optional<std::int64_t>& value) { return value ? integer(*value) : QVariant(); }

QVariant textOrNull(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }

void bindValue(SqliteStatement& statement, int index, const QVariant& value) {
  // In Qt 6 a variant holding a null QString is not itself null and goes on to the text case. To
  // store NULL, pass an invalid variant, as textOrNull does for an absent text.
  if (!value.isValid() || value.isNull()) {
    statement.bind(index, nullptr);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::QString:
      statement.bind(index, value.toString());
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      statement.bind(index, value.toDouble());
      return;
    // Everything else is stored as an integer, so a bool true becomes 1.
    default:
      statement.bind(index, std::int64_t{value.toLongLong()});
  }
}

void bindAll(SqliteStatement& statement, const PpRowValues& values) {
  // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
  for (std::size_t i = 0; i < values.size(); ++i) bindValue(statement, static_cast<int>(i) + 1, values[i].value);
}

std::string insertSql(const char* table, const PpRowValues& values) {
  std::string columns;
  std::string placeholders;
  for (const PpColumnValue& value : values) {
    columns += columns.empty() ? "" : ", ";
    columns += value.column;
    placeholders += placeholders.empty() ? "?" : ", ?";
  }
  // The columns name and sort_order give "(name, sort_order) VALUES (?, ?)". The list must not be
  // empty, since SQLite does not accept empty parentheses here.
  return "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + placeholders + ")";
}

std::int64_t insertRow(SqliteConnection& db, const char* table, const PpRowValues& values) {
  SqliteStatement statement = db.prepare(insertSql(table, values));
  bindAll(statement, values);
  statement.run();
  return db.lastInsertRowId();
}

std::int64_t updateRowById(SqliteConnection& db, const char* table, const PpRowValues& values, std::int64_t id) {
  std::string assignments;
  for (const PpColumnValue& value : values) {
    assignments += assignments.empty() ? "" : ", ";
    assignments += std::string(value.column) + " = ?";
  }
  SqliteStatement statement = db.prepare("UPDATE " + std::string(table) + " SET " + assignments + " WHERE id = ?");
  bindAll(statement, values);
  // The id takes the parameter after the last column: with two columns it is number 3.
  statement.bind(static_cast<int>(values.size()) + 1, id).run();
  return changes(db);
}

std::int64_t runWithId(SqliteConnection& db, std::string_view sql, std::int64_t id) {
  db.prepare(sql).bind(1, id).run();
  return changes(db);
}

// SQLite counts only INSERT, UPDATE and DELETE here, so this SELECT does not disturb the number it
// reads.
std::int64_t changes(SqliteConnection& db) { return db.queryInt64("SELECT changes()").value_or(0); }

std::optional<std::int64_t> scalar(SqliteConnection& db, std::string_view sql, std::int64_t id) {
  SqliteStatement statement = db.prepare(sql);
  statement.bind(1, id);
  // NULL is tested before the read, so that it stays distinct from a stored 0.
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  return statement.int64(0);
}

std::optional<QString> anyAsText(const RecordRow& row, const QString& key) {
  const QVariant value = row.value(key, RecordValueKind::Text);
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toString();
}

std::optional<std::int64_t> parseInteger(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const qlonglong value = text->toLongLong(&ok);  // refuses fractions and values beyond 64 bits
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace pp_sql
