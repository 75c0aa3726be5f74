#include "service/api/helper_service.h"

#include <QJsonArray>

#include "service/api/result.h"

namespace {

QList<HelperDocItem> readDocs(const QJsonValue& data) {
  if (!data.isArray()) throw JsonRecordError(QStringLiteral("读取帮助文档列表失败：应为数组"));
  QList<HelperDocItem> docs;
  for (const QJsonValue& element : data.toArray()) {
    if (!element.isNull()) docs.append(HelperDocItem::fromJson(element));
  }
  return docs;
}

}  // namespace

QCoro::Task<QList<HelperDocItem>> HelperService::getDocs() {
  const QJsonObject envelope = co_await getData(QStringLiteral("/helper/docs"));
  Result<QList<HelperDocItem>> result = Result<QList<HelperDocItem>>::fromJson(envelope, &readDocs);
  co_return result.data.value_or(QList<HelperDocItem>{});
}
