#include "data/record_row.h"

#include <QMetaType>

#include "data/sqlite_database.h"

namespace {

bool isIntegerType(int typeId) {
  return typeId == QMetaType::LongLong || typeId == QMetaType::Int || typeId == QMetaType::UInt ||
      typeId == QMetaType::ULongLong || typeId == QMetaType::Long || typeId == QMetaType::ULong;
}

bool hasKind(const QVariant& value, FcValueKind kind) {
  const int typeId = value.typeId();
  switch (kind) {
    case FcValueKind::Integer: return isIntegerType(typeId);
    case FcValueKind::Real: return isIntegerType(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
    case FcValueKind::Text: return typeId == QMetaType::QString;
    case FcValueKind::Blob: return typeId == QMetaType::QByteArray;
  }
  return false;
}

const char* kindName(FcValueKind kind) {
  switch (kind) {
    case FcValueKind::Integer: return "integer";
    case FcValueKind::Real: return "number";
    case FcValueKind::Text: return "text";
    case FcValueKind::Blob: return "bytes";
  }
  return "value";
}

}  // namespace

FcRecordError::FcRecordError(const QString& message) : std::runtime_error(message.toStdString()) {}

QVariant FcMapRow::value(const QString& key, FcValueKind) const {
  const QVariant value = _map.value(key);
  return value.isNull() ? QVariant() : value;
}

FcStatementRow::FcStatementRow(const SqliteStatement& statement) : _statement(statement) {
  for (int column = 0; column < statement.columnCount(); ++column) _columns.insert(statement.columnName(column), column);
}

QVariant FcStatementRow::value(const QString& key, FcValueKind kind) const {
  const auto found = _columns.constFind(key);
  if (found == _columns.constEnd() || _statement.isNull(*found)) return {};
  switch (kind) {
    case FcValueKind::Integer: return QVariant::fromValue<qlonglong>(_statement.int64(*found));
    case FcValueKind::Real: return _statement.real(*found);
    case FcValueKind::Text: return _statement.text(*found);
    case FcValueKind::Blob: return _statement.blob(*found);
  }
  return {};
}

bool FcAliasRow::contains(const QString& key) const {
  const auto found = _aliases.constFind(key);
  return found != _aliases.constEnd() && _row.contains(*found);
}

QVariant FcAliasRow::value(const QString& key, FcValueKind kind) const {
  const auto found = _aliases.constFind(key);
  return found == _aliases.constEnd() ? QVariant() : _row.value(*found, kind);
}

bool FcRowReader::has(const QString& key) const {
  return _row.contains(key) && _row.value(key, FcValueKind::Text).isValid();
}

QVariant FcRowReader::typed(const QString& key, FcValueKind kind) const {
  QVariant value = _row.value(key, kind);
  if (value.isValid() && !hasKind(value, kind)) fail(key, kindName(kind));
  return value;
}

void FcRowReader::fail(const QString& key, const char* expected) const {
  throw FcRecordError(QStringLiteral("%1: \"%2\" must be %3").arg(_recordName, key, QLatin1String(expected)));
}

std::int64_t FcRowReader::requiredInt(const QString& key) const {
  const std::optional<std::int64_t> value = optionalInt(key);
  if (!value) fail(key, "an integer");
  return *value;
}

std::optional<std::int64_t> FcRowReader::optionalInt(const QString& key) const {
  const QVariant value = typed(key, FcValueKind::Integer);
  if (!value.isValid()) return std::nullopt;
  return value.toLongLong();
}

double FcRowReader::requiredReal(const QString& key) const {
  const std::optional<double> value = optionalReal(key);
  if (!value) fail(key, "a number");
  return *value;
}

std::optional<double> FcRowReader::optionalReal(const QString& key) const {
  const QVariant value = typed(key, FcValueKind::Real);
  if (!value.isValid()) return std::nullopt;
  return value.toDouble();
}

QString FcRowReader::requiredText(const QString& key) const {
  std::optional<QString> value = optionalText(key);
  if (!value) fail(key, "text");
  return *value;
}

std::optional<QString> FcRowReader::optionalText(const QString& key) const {
  const QVariant value = typed(key, FcValueKind::Text);
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

QByteArray FcRowReader::requiredBlob(const QString& key) const {
  std::optional<QByteArray> value = optionalBlob(key);
  if (!value) fail(key, "bytes");
  return *value;
}

std::optional<QByteArray> FcRowReader::optionalBlob(const QString& key) const {
  const QVariant value = typed(key, FcValueKind::Blob);
  if (!value.isValid()) return std::nullopt;
  return value.toByteArray();
}

bool FcRowReader::flagIsOne(const QString& key) const {
  const QVariant value = _row.value(key, FcValueKind::Integer);
  return value.isValid() && isIntegerType(value.typeId()) && value.toLongLong() == 1;
}

bool FcRowReader::flagNotZero(const QString& key) const {
  const QVariant value = _row.value(key, FcValueKind::Integer);
  if (!value.isValid()) return false;
  return !(isIntegerType(value.typeId()) && value.toLongLong() == 0);
}
