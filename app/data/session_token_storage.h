// The session token of the signed-in account. It lives in the credential store as one item; start-up reads
// it once, right after the settings store is open, and it is kept in memory from then on, so that the
// account can be read synchronously for every request. When the credential store is missing or refuses,
// the token stays in memory for this run only and the sign-in page says so once. The token is never
// written to the settings file or a log.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"
#include "utils/credential_store.h"

inline constexpr char kSessionTokenCredentialKey[] = "photog_session_token";

class APP_EXPORT SessionTokenStorage : public std::enable_shared_from_this<SessionTokenStorage> {
 public:
  explicit SessionTokenStorage(std::shared_ptr<CredentialStore> store);

  // Reads the item into memory. A failure leaves no token and marks the storage as memory-only.
  QCoro::Task<> load();

  std::optional<QString> token() const { return _token; }
  // Takes the token at once in memory, then writes the item; none removes it.
  QCoro::Task<> save(std::optional<QString> token);
  QCoro::Task<> remove() { return save(std::nullopt); }

  // The credential store failed: a token saved now lasts until the app quits.
  bool memoryOnly() const { return _memoryOnly; }
  // The notice about that, once for each failure not told yet: the sign-in page tells of a store that could not
  // be read, the home frame of a sign-in's token that could not be stored; none while the store works.
  std::optional<QString> takeMemoryOnlyNotice();

  CredentialStore& credentialStore() { return *_store; }

 private:
  void noteFailure(const QString& operation, const CredentialStoreError& error);

  std::shared_ptr<CredentialStore> _store;
  std::optional<QString> _token;
  bool _memoryOnly = false;
  bool _noticeDue = false;
};

inline constexpr char kSessionTokenMemoryOnlyNotice[] =
    "系统凭据存储不可用，登录状态仅在本次运行期间保留，重新启动后需要再次登录";

// Opens the storage on the given credential store and loads the token; nothing when it is open. Run after
// initAppStorage: an older copy that kept the token in the settings file has it moved to the credential
// store.
APP_EXPORT QCoro::Task<> initSessionTokenStorage(std::shared_ptr<CredentialStore> store);
// The same on the desktop session's credential store.
APP_EXPORT QCoro::Task<> initSessionTokenStorage();
// The open storage; throws AppStorageStateError before initSessionTokenStorage and after the release.
APP_EXPORT SessionTokenStorage& sessionTokenStorage();
// Forgets the token in memory (data reset; tests). The credential item is left as it is.
APP_EXPORT void releaseSessionTokenStorage();
