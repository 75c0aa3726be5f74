#include "entity/invite_code_item.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "entity/json_record_reader.h"

namespace invite_code_reading {
namespace {

std::optional<QDateTime> fromMillis(std::optional<qint64> millis) {
  if (!millis || *millis <= 0) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*millis, Qt::LocalTime);
}

std::optional<QDateTime> parseIsoText(QString text) {
  // "2023-11-14 22:13:20": the blank stands where ISO 8601 puts the "T".
  if (text.size() > 10 && text[10] == u' ') text[10] = u'T';
  const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  return parsed.toLocalTime();
}

}  // namespace

std::optional<qint64> asInt(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  if (value.isDouble()) {
    if (const std::optional<qint64> whole = jsonWholeNumber(value)) return whole;
    const double rounded = std::round(value.toDouble());  // halves away from zero
    if (!std::isfinite(rounded)) return std::nullopt;
    return static_cast<qint64>(rounded);
  }
  return parseDecimalInteger(jsonValueText(value).trimmed());
}

bool isTruthyUseTime(const QJsonValue& value) {
  if (value.isUndefined()) return false;
  const std::optional<qint64> number = parseDecimalInteger(jsonValueText(value).trimmed());
  return number && *number > 0;
}

std::optional<QDateTime> parseMillisOrIso(const QJsonValue& value) {
  if (value.isDouble()) return fromMillis(asInt(value));
  if (!value.isString()) return std::nullopt;
  const QString text = value.toString().trimmed();
  if (text.isEmpty() || text == QLatin1String("null")) return std::nullopt;
  if (std::optional<QDateTime> iso = parseIsoText(text)) return iso;
  return fromMillis(parseDecimalInteger(text));
}

}  // namespace invite_code_reading

InviteCodeItem InviteCodeItem::fromJson(const QJsonObject& json) {
  namespace reading = invite_code_reading;
  InviteCodeItem item;
  item.code = jsonValueText(json.value(QLatin1String("code")));
  item.isUsed = reading::asInt(json.value(QLatin1String("status"))) == 1 ||
                reading::isTruthyUseTime(json.value(QLatin1String("useTime")));
  item.createTime = reading::parseMillisOrIso(json.value(QLatin1String("createTime")))
                        .value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime));
  return item;
}

QList<InviteCodeItem> InviteCodeItem::listFromJson(const QJsonValue& data) {
  QList<InviteCodeItem> items;
  if (!data.isArray()) return items;
  for (const QJsonValue& element : data.toArray()) {
    if (element.isObject()) items.append(fromJson(element.toObject()));
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const InviteCodeItem& a, const InviteCodeItem& b) { return a.createTime > b.createTime; });
  return items;
}
