// The platform's credential store: named secret items written, read and deleted. The app keeps its
// secrets (the session token, the AI provider keys) only here, never in the settings file; the system
// implementation has no clear-text fall-back. Tests put a store of their own behind this interface.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>

#include "app_export.h"

struct CredentialStoreError {
  enum class Kind {
    NoBackend,     // no credential store on this system (or none reachable)
    AccessDenied,  // the store refused, or the user declined
    Other,
  };
  Kind kind = Kind::Other;
  QString message;
};

// What failed, in the user's words: the kind of failure, then the store's own reason when it gives one
// (the secret service client says only "Unknown error" when it has none).
APP_EXPORT QString credentialStoreFailureText(const CredentialStoreError& error);

template <class T>
using CredentialResult = std::expected<T, CredentialStoreError>;

class APP_EXPORT CredentialStore {
 public:
  virtual ~CredentialStore();

  // The secret under the key; none when there is no such item.
  virtual QCoro::Task<CredentialResult<std::optional<QString>>> read(QString key) = 0;
  virtual QCoro::Task<CredentialResult<void>> write(QString key, QString secret) = 0;
  // Removing an item that does not exist succeeds.
  virtual QCoro::Task<CredentialResult<void>> remove(QString key) = 0;
};
