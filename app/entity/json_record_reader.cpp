#include "entity/json_record_reader.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

QString typeName(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("布尔值");
    case QJsonValue::Double: return QStringLiteral("数字");
    case QJsonValue::String: return QStringLiteral("文本");
    case QJsonValue::Array: return QStringLiteral("数组");
    case QJsonValue::Object: return QStringLiteral("对象");
    case QJsonValue::Undefined: break;
  }
  return QStringLiteral("缺失");
}

}  // namespace

JsonRecordError::JsonRecordError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString jsonValueText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Double: {
      if (const std::optional<qint64> whole = jsonWholeNumber(value)) return QString::number(*whole);
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined: break;
  }
  return {};
}

std::optional<qint64> jsonWholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // 2^63 itself is out of range; every double below it converts exactly.
  constexpr double kLimit = 9223372036854775808.0;
  if (!std::isfinite(number) || std::trunc(number) != number || number >= kLimit || number < -kLimit) return std::nullopt;
  return value.toInteger();
}

std::optional<qint64> parseDecimalInteger(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const qsizetype start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (qsizetype i = start; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
  }
  bool ok = false;
  const qint64 parsed = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return parsed;
}

JsonRecordReader::JsonRecordReader(const QJsonValue& value, QString recordName) : _recordName(std::move(recordName)) {
  if (!value.isObject()) {
    throw JsonRecordError(QStringLiteral("读取 %1 失败：应为对象，实为%2").arg(_recordName, typeName(value)));
  }
  _object = value.toObject();
}

bool JsonRecordReader::isAbsent(const QString& key) const {
  const QJsonValue member = _object.value(key);
  return member.isUndefined() || member.isNull();
}

void JsonRecordReader::fail(const QString& key, const QString& expectedType) const {
  throw JsonRecordError(QStringLiteral("读取 %1 失败：字段 \"%2\" 应为%3，实为%4")
                            .arg(_recordName, key, expectedType, typeName(_object.value(key))));
}

qint64 JsonRecordReader::requiredInt(const QString& key) const {
  if (const std::optional<qint64> whole = jsonWholeNumber(_object.value(key))) return *whole;
  fail(key, QStringLiteral("整数"));
}

std::optional<qint64> JsonRecordReader::optionalInt(const QString& key) const {
  return optionalOf(key, &JsonRecordReader::requiredInt);
}

qint64 JsonRecordReader::requiredIntOrNumericText(const QString& key) const {
  const QJsonValue member = _object.value(key);
  if (const std::optional<qint64> whole = jsonWholeNumber(member)) return *whole;
  if (member.isString()) {
    if (const std::optional<qint64> parsed = parseDecimalInteger(member.toString())) return *parsed;
  }
  fail(key, QStringLiteral("整数或整数文本"));
}

std::optional<qint64> JsonRecordReader::optionalIntOrNumericText(const QString& key) const {
  return optionalOf(key, &JsonRecordReader::requiredIntOrNumericText);
}

QJsonValue JsonRecordReader::requiredOfType(const QString& key, QJsonValue::Type type) const {
  const QJsonValue member = _object.value(key);
  if (member.type() != type) fail(key, typeName(QJsonValue(type)));
  return member;
}

double JsonRecordReader::requiredNumber(const QString& key) const { return requiredOfType(key, QJsonValue::Double).toDouble(); }

QString JsonRecordReader::requiredString(const QString& key) const { return requiredOfType(key, QJsonValue::String).toString(); }

bool JsonRecordReader::requiredBool(const QString& key) const { return requiredOfType(key, QJsonValue::Bool).toBool(); }

QJsonObject JsonRecordReader::requiredObject(const QString& key) const {
  return requiredOfType(key, QJsonValue::Object).toObject();
}

std::optional<QString> JsonRecordReader::optionalString(const QString& key) const {
  return optionalOf(key, &JsonRecordReader::requiredString);
}

std::optional<bool> JsonRecordReader::optionalBool(const QString& key) const {
  return optionalOf(key, &JsonRecordReader::requiredBool);
}

std::optional<QJsonObject> JsonRecordReader::optionalObject(const QString& key) const {
  return optionalOf(key, &JsonRecordReader::requiredObject);
}

std::optional<QJsonArray> JsonRecordReader::optionalArray(const QString& key) const {
  if (isAbsent(key)) return std::nullopt;
  return requiredOfType(key, QJsonValue::Array).toArray();
}
