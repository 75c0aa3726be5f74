/*
 * Reads the cloud's list of SVG templates from JSON and arranges it for display. Result unwraps
 * the envelope and hands its data to readTemplateArray, which builds each entry with
 * SvgTemplate::fromJson; the list is then sorted and split by photo count. The shape of the list
 * is checked strictly and errors are thrown, while single members of an entry are read leniently.
 */
#include "jigsaw/data/svg_template.h"

#include <QJsonArray>

#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "entity/json_record_reader.h"
#include "service/api/result.h"

namespace {

// The first of the keys that is present and not null.
QJsonValue firstPresent(const QJsonObject& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QJsonValue value = object.value(QLatin1String(key));
    // A null counts as absent, so {"photoCount": null, "photo_count": 4} gives 4.
    if (!value.isUndefined() && !value.isNull()) return value;
  }
  return QJsonValue(QJsonValue::Undefined);
}

// An integer as is, or a text holding one (blanks around it allowed); anything else is 0.
qint64 lenientInteger(const QJsonValue& value) {
  if (value.isString()) return parseDecimalInteger(value.toString().trimmed()).value_or(0);
  if (value.isDouble()) return jsonWholeNumber(value).value_or(0);
  return 0;
}

// The text form trimmed, less one trailing comma.
QString lenientText(const QJsonValue& value) {
  if (value.isUndefined()) return {};
  QString text = jsonValueText(value).trimmed();
  // The comma goes after the trimming, so "abc, " becomes "abc"; a second comma would stay.
  if (text.endsWith(QLatin1Char(','))) text.chop(1);
  return text;
}

// One entry of the wrong type throws and so rejects the whole list, not just that entry.
QList<SvgTemplate> readTemplateArray(const QJsonValue& data) {
  if (!data.isArray()) throw JsonRecordError(QStringLiteral("SVG 模板列表的 data 不是数组"));
  QList<SvgTemplate> templates;
  for (const QJsonValue& entry : data.toArray()) {
    if (!entry.isObject()) throw JsonRecordError(QStringLiteral("SVG 模板列表的条目不是对象"));
    templates.append(SvgTemplate::fromJson(entry.toObject()));
  }
  return templates;
}

}  // namespace

// Where two spellings are listed, the first wins if both are present.
SvgTemplate SvgTemplate::fromJson(const QJsonObject& object) {
  SvgTemplate entry;
  entry.id = lenientInteger(firstPresent(object, {"id"}));
  entry.title = lenientText(firstPresent(object, {"title"}));
  entry.url = lenientText(firstPresent(object, {"url", "link"}));
  entry.photoCount = int(lenientInteger(firstPresent(object, {"photoCount", "photo_count"})));
  entry.orderNum = int(lenientInteger(firstPresent(object, {"orderNum", "order_num"})));
  return entry;
}

// Writes the snake_case names, which fromJson accepts as its second choice, so the output can be
// read back.
QJsonObject SvgTemplate::toJson() const {
  return QJsonObject{{"id", id}, {"title", title}, {"url", url}, {"photo_count", photoCount},
                     {"order_num", orderNum}};
}

JigsawTemplate SvgTemplate::toJigsawTemplate() const {
  return JigsawTemplate{QStringLiteral("svg_%1").arg(id), title, photoCount, TemplateType::svg,
                        SvgLayout{url, {}, std::nullopt}};
}

SvgTemplateGroups svgTemplateGroupsFromEnvelope(const QJsonObject& envelope) {
  QList<SvgTemplate> templates =
      Result<QList<SvgTemplate>>::fromJson(envelope, readTemplateArray).data.value_or(QList<SvgTemplate>{});
  // Sorting comes before grouping because append keeps the order: within a count, order 1 with id
  // 9 precedes order 3 with id 4. Entries equal in all three keys stay as the cloud listed them.
  std::stable_sort(templates.begin(), templates.end(), [](const SvgTemplate& a, const SvgTemplate& b) {
    return std::tie(a.photoCount, a.orderNum, a.id) < std::tie(b.photoCount, b.orderNum, b.id);
  });
  SvgTemplateGroups groups;
  for (const SvgTemplate& entry : templates) groups[entry.photoCount].append(entry);
  return groups;
}
