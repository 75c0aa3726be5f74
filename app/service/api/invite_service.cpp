#include "service/api/invite_service.h"

QCoro::Task<Result<QList<InviteCodeItem>>> InviteService::listCodes() {
  const QJsonObject envelope = co_await getData(QStringLiteral("/invite/code/list"));
  co_return Result<QList<InviteCodeItem>>::fromJson(envelope, &InviteCodeItem::listFromJson);
}

QCoro::Task<QJsonObject> InviteService::generateCodes() { return postData(QStringLiteral("/invite/code")); }
