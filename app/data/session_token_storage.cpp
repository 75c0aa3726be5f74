/*
 * Holds the session token in memory and mirrors it to a credential store through coroutines.
 * initSessionTokenStorage loads the token, publishes the one shared storage and then moves over a
 * token left in the settings file; sessionTokenStorage() throws until that publication. A failure
 * reported by the credential store is not thrown: it is logged, marks the storage memory-only and
 * makes a notice due.
 */
#include "data/session_token_storage.h"

#include <QDebug>
#include <QJsonObject>

#include <stdexcept>
#include <utility>

#include "data/app_storage.h"
#include "utils/app_key_value_store.h"
#include "utils/keychain_credential_store.h"

namespace {

std::shared_ptr<SessionTokenStorage>& storageHandle() {
  static std::shared_ptr<SessionTokenStorage> handle;
  return handle;
}

class SessionTokenStorageStateError : public std::logic_error {
 public:
  SessionTokenStorageStateError() : std::logic_error("initSessionTokenStorage 未先执行") {}
};

// An older local copy kept the token in the settings file: move it to the credential store, and strip it
// from the file once the credential store holds it.
QCoro::Task<> moveClearTextToken(SessionTokenStorage& storage) {
  AppKeyValueStore& settings = appStorage();
  const std::optional<QJsonValue> stored = settings.read(QLatin1String(app_storage_keys::kPhotog));
  if (!stored || !stored->isObject()) co_return;
  QJsonObject copy = stored->toObject();
  const QJsonValue clearText = copy.value(QStringLiteral("sessionToken"));
  if (clearText.isUndefined()) co_return;
  // A token already loaded wins over the one in the file.
  if (!storage.token() && clearText.isString() && !clearText.toString().isEmpty()) {
    QCoro::Task<> saving = storage.save(clearText.toString());
    co_await saving;
  }
  // The credential store could not be relied on to hold the token, so the file keeps its copy;
  // stripping it could lose the sign-in at the next start.
  if (storage.memoryOnly()) co_return;
  copy.remove(QStringLiteral("sessionToken"));
  copy.remove(QStringLiteral("password"));
  settings.write(QLatin1String(app_storage_keys::kPhotog), copy);
}

}  // namespace

SessionTokenStorage::SessionTokenStorage(std::shared_ptr<CredentialStore> store) : _store(std::move(store)) {}

QCoro::Task<> SessionTokenStorage::load() {
  // Keeps the storage alive while the coroutine is suspended, since releaseSessionTokenStorage may
  // drop the shared handle meanwhile. The object must be owned by a shared_ptr for this.
  const std::shared_ptr<SessionTokenStorage> self = shared_from_this();
  // Calls are made apart from their co_await: GCC 12 mishandles temporaries inside a co_await expression.
  QCoro::Task<CredentialResult<std::optional<QString>>> reading = _store->read(QLatin1String(kSessionTokenCredentialKey));
  const CredentialResult<std::optional<QString>> read = co_await reading;
  if (!read) {
    noteFailure(QStringLiteral("读取"), read.error());
    co_return;
  }
  _token = *read;
}

QCoro::Task<> SessionTokenStorage::save(std::optional<QString> token) {
  const std::shared_ptr<SessionTokenStorage> self = shared_from_this();
  // An empty token is treated as none and removes the item.
  if (token && token->isEmpty()) token.reset();
  // Set before the wait, so token() gives the new value while the write is running and even after
  // it fails.
  _token = token;
  const QString key = QLatin1String(kSessionTokenCredentialKey);
  QCoro::Task<CredentialResult<void>> change = token ? _store->write(key, *token) : _store->remove(key);
  const CredentialResult<void> result = co_await change;
  if (!result) {
    noteFailure(token ? QStringLiteral("写入") : QStringLiteral("删除"), result.error());
    co_return;
  }
  _memoryOnly = false;
}

std::optional<QString> SessionTokenStorage::takeMemoryOnlyNotice() {
  // The first call after a failure returns the text and clears _noticeDue; further calls give none
  // until noteFailure sets it again.
  if (!_memoryOnly || !std::exchange(_noticeDue, false)) return std::nullopt;
  return QString::fromUtf8(kSessionTokenMemoryOnlyNotice);
}

void SessionTokenStorage::noteFailure(const QString& operation, const CredentialStoreError& error) {
  _memoryOnly = true;
  _noticeDue = true;
  qWarning().noquote() << QStringLiteral("凭据存储%1失败: ").arg(operation) + error.message;
}

QCoro::Task<> initSessionTokenStorage(std::shared_ptr<CredentialStore> store) {
  if (storageHandle()) co_return;
  auto storage = std::make_shared<SessionTokenStorage>(std::move(store));
  co_await storage->load();
  // Another start-up step may have opened it while this one waited.
  if (storageHandle()) co_return;
  // Published before the move, so the storage can be used while that waits.
  storageHandle() = storage;
  co_await moveClearTextToken(*storage);
}

QCoro::Task<> initSessionTokenStorage() { return initSessionTokenStorage(std::make_shared<KeychainCredentialStore>()); }

SessionTokenStorage& sessionTokenStorage() {
  if (!storageHandle()) throw SessionTokenStorageStateError();
  return *storageHandle();
}

void releaseSessionTokenStorage() { storageHandle().reset(); }
