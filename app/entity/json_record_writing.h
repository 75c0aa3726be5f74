// Small helpers of the records' toJson and of payloads that are lists of records.
#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "entity/json_record_reader.h"

// Null for an absent optional member, as the records write them.
template <class T>
QJsonValue jsonOrNull(const std::optional<T>& value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A list of records from a JSON array; throws JsonRecordError when the value is no array or an element
// does not read.
template <class Record>
QList<Record> readRecordList(const QJsonValue& value, const QString& listName) {
  if (!value.isArray()) throw JsonRecordError(QStringLiteral("读取 %1 失败：应为数组").arg(listName));
  QList<Record> records;
  for (const QJsonValue& element : value.toArray()) records.append(Record::fromJson(element));
  return records;
}
