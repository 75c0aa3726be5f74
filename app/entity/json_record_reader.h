// Reading the cloud service's JSON records. Required members must be present with their type; optional
// ones may be missing or null; a member of the wrong type fails the whole record with JsonRecordError,
// whose message names the record and the member. The lenient readers some records use for members the
// service sends in several forms sit beside them.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

#include "app_export.h"

class APP_EXPORT JsonRecordError : public std::runtime_error {
 public:
  explicit JsonRecordError(const QString& message);
  QString message() const { return QString::fromStdString(what()); }
};

// The text form of a value: a text itself, a whole number without decimals, another number in its
// shortest form, "true"/"false", "null", arrays and objects as compact JSON; "" for a missing value.
APP_EXPORT QString jsonValueText(const QJsonValue& value);
// A JSON number with a whole value (JSON does not tell 5 from 5.0 here); none for anything else.
APP_EXPORT std::optional<qint64> jsonWholeNumber(const QJsonValue& value);
// A decimal integer with an optional sign and nothing else (no blanks); none when the text is not one.
APP_EXPORT std::optional<qint64> parseDecimalInteger(const QString& text);

class APP_EXPORT JsonRecordReader {
 public:
  // Throws JsonRecordError when the value is not a JSON object.
  JsonRecordReader(const QJsonValue& value, QString recordName);

  const QJsonObject& object() const { return _object; }
  QJsonValue value(const QString& key) const { return _object.value(key); }
  // Missing or null.
  bool isAbsent(const QString& key) const;

  qint64 requiredInt(const QString& key) const;
  std::optional<qint64> optionalInt(const QString& key) const;
  // A whole number, or a text that parses as a decimal integer; any other text fails the record.
  qint64 requiredIntOrNumericText(const QString& key) const;
  std::optional<qint64> optionalIntOrNumericText(const QString& key) const;
  double requiredNumber(const QString& key) const;
  QString requiredString(const QString& key) const;
  std::optional<QString> optionalString(const QString& key) const;
  bool requiredBool(const QString& key) const;
  std::optional<bool> optionalBool(const QString& key) const;
  QJsonObject requiredObject(const QString& key) const;
  std::optional<QJsonObject> optionalObject(const QString& key) const;
  std::optional<QJsonArray> optionalArray(const QString& key) const;

  [[noreturn]] void fail(const QString& key, const QString& expectedType) const;

 private:
  // The member when it has the type; fails the record otherwise.
  QJsonValue requiredOfType(const QString& key, QJsonValue::Type type) const;
  // None for a missing or null member, else the required reading.
  template <class T>
  std::optional<T> optionalOf(const QString& key, T (JsonRecordReader::*readRequired)(const QString&) const) const {
    if (isAbsent(key)) return std::nullopt;
    return (this->*readRequired)(key);
  }

  QJsonObject _object;
  QString _recordName;
};
