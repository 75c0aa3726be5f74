#include "entity/helper_doc_item.h"

#include "entity/json_record_reader.h"

HelperDocItem HelperDocItem::fromJson(const QJsonValue& json) {
  const JsonRecordReader reader(json, QStringLiteral("HelperDocItem"));
  HelperDocItem item;
  item.id = jsonValueText(reader.value(QStringLiteral("id")));
  item.name = reader.requiredString(QStringLiteral("name"));
  item.url = reader.requiredString(QStringLiteral("url"));
  return item;
}
