#include "data/record_row.h"

#include <QMetaType>

#include "data/sqlite_database.h"

namespace {

bool isIntegerType(int typeId) {
  return typeId == QMetaType::LongLong || typeId == QMetaType::Int || typeId == QMetaType::UInt ||
      typeId == QMetaType::ULongLong || typeId == QMetaType::Long || typeId == QMetaType::ULong;
}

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

RecordError::RecordError(const QString& message) : std::runtime_error(message.toStdString()) {}

QVariant MapRecordRow::value(const QString& key, RecordValueKind) const {
  const QVariant value = _map.value(key);
  return value.isNull() ? QVariant() : value;
}

StatementRecordRow::StatementRecordRow(const SqliteStatement& statement) : _statement(statement) {
  for (int column = 0; column < statement.columnCount(); ++column) _columns.insert(statement.columnName(column), column);
}

QVariant StatementRecordRow::value(const QString& key, RecordValueKind kind) const {
  const auto found = _columns.constFind(key);
  if (found == _columns.constEnd() || _statement.isNull(*found)) return {};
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

bool AliasRecordRow::contains(const QString& key) const {
  const auto found = _aliases.constFind(key);
  return found != _aliases.constEnd() && _row.contains(*found);
}

QVariant AliasRecordRow::value(const QString& key, RecordValueKind kind) const {
  const auto found = _aliases.constFind(key);
  return found == _aliases.constEnd() ? QVariant() : _row.value(*found, kind);
}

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
  if (!value) fail(key, "an integer");
  return *value;
}

std::optional<std::int64_t> RecordRowReader::optionalInt(const QString& key) const {
  const QVariant value = typed(key, RecordValueKind::Integer);
  if (!value.isValid()) return std::nullopt;
  return value.toLongLong();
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
  return *value;
}

std::optional<QString> RecordRowReader::optionalText(const QString& key) const {
  const QVariant value = typed(key, RecordValueKind::Text);
  if (!value.isValid()) return std::nullopt;
  return value.toString();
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

bool RecordRowReader::flagIsOne(const QString& key) const {
  const QVariant value = _row.value(key, RecordValueKind::Integer);
  return value.isValid() && isIntegerType(value.typeId()) && value.toLongLong() == 1;
}

bool RecordRowReader::flagNotZero(const QString& key) const {
  const QVariant value = _row.value(key, RecordValueKind::Integer);
  if (!value.isValid()) return false;
  return !(isIntegerType(value.typeId()) && value.toLongLong() == 0);
}
