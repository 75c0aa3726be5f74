/*
 * Reads typed values by column name from maps and statement rows. RecordRowReader asks a
 * RecordRow, which answers with a value, with none for a missing key or NULL, or with a kind
 * mismatch; the reader turns a mismatch, or the absence of a required value, into a thrown
 * RecordError. A statement row lets SQLite convert to the kind asked for, so mismatches come from
 * rows that hold their own types, such as a map. The rows keep references, so the map, statement
 * or inner row must outlive them.
 */
#include "data/record_row.h"

#include <QMetaType>

#include "data/sqlite_database.h"

namespace {

bool isIntegerType(int typeId) {
  return typeId == QMetaType::LongLong || typeId == QMetaType::Int || typeId == QMetaType::UInt ||
      typeId == QMetaType::ULongLong || typeId == QMetaType::Long || typeId == QMetaType::ULong;
}

// An integer also passes as Real, so a stored 3 can be read as 3.0; a double does not pass as
// Integer.
bool hasKind(const QVariant& value, RecordValueKind kind) {
  const int typeId = value.typeId();
  switch (kind) {
    case RecordValueKind::Integer:
      return isIntegerType(typeId);
    case RecordValueKind::Real:
      return isIntegerType(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
    case RecordValueKind::Text:
      return typeId == QMetaType::QString;
    case RecordValueKind::Blob:
      return typeId == QMetaType::QByteArray;
  }
  return false;
}

const char* kindName(RecordValueKind kind) {
  switch (kind) {
    case RecordValueKind::Integer:
      return "integer";
    case RecordValueKind::Real:
      return "number";
    case RecordValueKind::Text:
      return "text";
    case RecordValueKind::Blob:
      return "bytes";
  }
  return "value";
}

}  // namespace

RecordValue<std::int64_t> RecordRow::integer(const QString& key) const {
  const QVariant found = value(key, RecordValueKind::Integer);
  if (!found.isValid()) return std::nullopt;
  if (!hasKind(found, RecordValueKind::Integer)) return std::unexpected(RecordKindMismatch{});
  return found.toLongLong();
}

// Calls the virtual integer(), so AliasRecordRow, which has no version of its own, still maps the
// key here.
std::expected<std::int64_t, RecordKindMismatch> RecordRow::integerOrZero(const QString& key) const {
  const RecordValue<std::int64_t> value = integer(key);
  if (!value) return std::unexpected(value.error());
  return value->value_or(0);
}

RecordValue<QString> RecordRow::text(const QString& key) const {
  const QVariant found = value(key, RecordValueKind::Text);
  if (!found.isValid()) return std::nullopt;
  if (!hasKind(found, RecordValueKind::Text)) return std::unexpected(RecordKindMismatch{});
  return found.toString();
}

RecordError::RecordError(const QString& message) : std::runtime_error(message.toStdString()) {}

QVariant MapRecordRow::value(const QString& key, RecordValueKind) const {
  const QVariant value = _map.value(key);
  // A null variant becomes an invalid one, so that callers need to test only isValid().
  return value.isNull() ? QVariant() : value;
}

// The name tables are built once and serve every result row: step() changes the values underneath,
// not the columns.
StatementRecordRow::StatementRecordRow(const SqliteStatement& statement) : _statement(statement) {
  for (int column = 0; column < statement.columnCount(); ++column) {
    const QString name = statement.columnName(column);
    if (const auto hidden = _columns.constFind(name); hidden != _columns.constEnd()) {
      // With columns id, name, id the first one loses its name, so the positional shortcut in
      // column() can't return 0 for "id" while the name table says 2.
      _names[static_cast<std::size_t>(*hidden)].reset();
    }
    _columns.insert(name, column);
    _names.emplace_back(name);
  }
}

std::optional<int> StatementRecordRow::column(const QString& key) const {
  // A reader that follows the column order hits here without hashing. Once _next is past the last
  // column, the next lookup goes through the table and sets it again, so a new row costs one hash
  // lookup before the shortcut works.
  if (_next < _names.size() && _names[_next] == key) return static_cast<int>(_next++);
  const auto found = _columns.constFind(key);
  if (found == _columns.constEnd()) return std::nullopt;
  _next = static_cast<std::size_t>(*found) + 1;
  return *found;
}

QVariant StatementRecordRow::value(const QString& key, RecordValueKind kind) const {
  const std::optional<int> found = column(key);
  // NULL has to be caught before the switch, since SQLite's typed reads would turn it into 0 or an
  // empty value.
  if (!found || _statement.isNull(*found)) return {};
  switch (kind) {
    case RecordValueKind::Integer:
      return QVariant::fromValue<qlonglong>(_statement.int64(*found));
    case RecordValueKind::Real:
      return _statement.real(*found);
    case RecordValueKind::Text:
      return _statement.text(*found);
    case RecordValueKind::Blob:
      return _statement.blob(*found);
  }
  return {};
}

RecordValue<std::int64_t> StatementRecordRow::integer(const QString& key) const {
  const std::optional<int> found = column(key);
  if (!found) return std::nullopt;
  return _statement.optionalInt64(*found);
}

std::expected<std::int64_t, RecordKindMismatch> StatementRecordRow::integerOrZero(const QString& key) const {
  const std::optional<int> found = column(key);
  if (!found) return 0;
  return _statement.int64(*found);
}

RecordValue<QString> StatementRecordRow::text(const QString& key) const {
  const std::optional<int> found = column(key);
  if (!found) return std::nullopt;
  return _statement.optionalText(*found);
}

bool AliasRecordRow::contains(const QString& key) const {
  const auto found = _aliases.constFind(key);
  return found != _aliases.constEnd() && _row.contains(*found);
}

// A key outside the aliases is missing even when the inner row has a column of that name, so
// columns of a joined row don't leak into the nested record.
QVariant AliasRecordRow::value(const QString& key, RecordValueKind kind) const {
  const auto found = _aliases.constFind(key);
  return found == _aliases.constEnd() ? QVariant() : _row.value(*found, kind);
}

RecordValue<std::int64_t> AliasRecordRow::integer(const QString& key) const {
  const auto found = _aliases.constFind(key);
  if (found == _aliases.constEnd()) return std::nullopt;
  return _row.integer(*found);
}

RecordValue<QString> AliasRecordRow::text(const QString& key) const {
  const auto found = _aliases.constFind(key);
  if (found == _aliases.constEnd()) return std::nullopt;
  return _row.text(*found);
}

// Text serves as the kind because only validity matters: a map ignores the kind, and a statement
// can give a non-NULL value as text.
bool RecordRowReader::has(const QString& key) const {
  return _row.contains(key) && _row.value(key, RecordValueKind::Text).isValid();
}

QVariant RecordRowReader::typed(const QString& key, RecordValueKind kind) const {
  QVariant value = _row.value(key, kind);
  if (value.isValid() && !hasKind(value, kind)) fail(key, kindName(kind));
  return value;
}

void RecordRowReader::fail(const QString& key, const char* expected) const {
  throw RecordError(QStringLiteral("%1: \"%2\" must be %3").arg(_recordName, key, QLatin1String(expected)));
}

std::int64_t RecordRowReader::requiredInt(const QString& key) const {
  const std::optional<std::int64_t> value = optionalInt(key);
  // fail() does not return, so the dereference below is reached only with a value.
  if (!value) fail(key, "an integer");
  return *value;
}

// The value has two layers: an empty outer one is a kind mismatch and throws, an empty inner one
// is NULL or a missing key and is returned as none.
std::optional<std::int64_t> RecordRowReader::optionalInt(const QString& key) const {
  RecordValue<std::int64_t> value = _row.integer(key);
  if (!value) fail(key, kindName(RecordValueKind::Integer));
  return *value;
}

std::int64_t RecordRowReader::intOrZero(const QString& key) const {
  const std::expected<std::int64_t, RecordKindMismatch> value = _row.integerOrZero(key);
  if (!value) fail(key, kindName(RecordValueKind::Integer));
  return *value;
}

double RecordRowReader::requiredReal(const QString& key) const {
  const std::optional<double> value = optionalReal(key);
  if (!value) fail(key, "a number");
  return *value;
}

std::optional<double> RecordRowReader::optionalReal(const QString& key) const {
  const QVariant value = typed(key, RecordValueKind::Real);
  if (!value.isValid()) return std::nullopt;
  return value.toDouble();
}

QString RecordRowReader::requiredText(const QString& key) const {
  std::optional<QString> value = optionalText(key);
  if (!value) fail(key, "text");
  return std::move(*value);
}

std::optional<QString> RecordRowReader::optionalText(const QString& key) const {
  RecordValue<QString> value = _row.text(key);
  if (!value) fail(key, kindName(RecordValueKind::Text));
  return std::move(*value);
}

QByteArray RecordRowReader::requiredBlob(const QString& key) const {
  std::optional<QByteArray> value = optionalBlob(key);
  if (!value) fail(key, "bytes");
  return *value;
}

std::optional<QByteArray> RecordRowReader::optionalBlob(const QString& key) const {
  const QVariant value = typed(key, RecordValueKind::Blob);
  if (!value.isValid()) return std::nullopt;
  return value.toByteArray();
}

// Goes past typed(), so a value of another kind gives false instead of a RecordError.
bool RecordRowReader::flagIsOne(const QString& key) const {
  const QVariant value = _row.value(key, RecordValueKind::Integer);
  return value.isValid() && isIntegerType(value.typeId()) && value.toLongLong() == 1;
}

bool RecordRowReader::flagNotZero(const QString& key) const {
  const QVariant value = _row.value(key, RecordValueKind::Integer);
  if (!value.isValid()) return false;
  // A valid value that isn't an integer counts as set, for example a text in a map.
  return !(isIntegerType(value.typeId()) && value.toLongLong() == 0);
}
