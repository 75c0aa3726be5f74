// The local copy of the signed-in account: Photog's static members.
#include <QDebug>

#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "entity/photog.h"
#include "utils/app_key_value_store.h"

namespace {

QString photogKey() { return QLatin1String(app_storage_keys::kPhotog); }

}  // namespace

std::optional<Photog> Photog::getFromLocal() {
  AppKeyValueStore& settings = appStorage();
  const SessionTokenStorage& tokens = sessionTokenStorage();
  const std::optional<QJsonValue> stored = settings.read(photogKey());
  if (!stored) return std::nullopt;
  try {
    Photog account = Photog::fromJson(*stored);
    // The credential item wins; an older copy may still carry the token itself.
    if (const std::optional<QString> token = tokens.token()) account.sessionToken = token;
    return account;
  } catch (const JsonRecordError& error) {
    // The message names the broken member and its type, never a value.
    qDebug().noquote() << QStringLiteral("本地账号无法读取，已移除: ") + error.message();
  }
  [[maybe_unused]] QCoro::Task<> removal = removeFromLocal();  // runs on without being awaited
  return std::nullopt;
}

QCoro::Task<> Photog::saveToLocal(Photog account) {
  appStorage();  // fails before anything changes when the store is not open
  // Made apart from the co_await: GCC 12 mishandles temporaries inside a co_await expression.
  QCoro::Task<> savingToken = sessionTokenStorage().save(account.sessionToken);
  co_await savingToken;
  appStorage().write(photogKey(), account.localCopyJson());
}

QCoro::Task<> Photog::removeFromLocal() {
  AppKeyValueStore& settings = appStorage();
  settings.remove(photogKey());
  QCoro::Task<> removingToken = sessionTokenStorage().remove();
  co_await removingToken;
}
