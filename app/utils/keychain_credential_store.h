// The credential store of the desktop session (the Secret Service over D-Bus) through QtKeychain. Its
// insecure fall-back (a settings file) stays off: without a reachable store every call fails with
// NoBackend, and the caller decides what to do without persistence.
#pragma once

#include <QString>

#include "app_export.h"
#include "utils/credential_store.h"

inline constexpr char kKeychainServiceName[] = "vexilo_ai";

class APP_EXPORT KeychainCredentialStore final : public CredentialStore {
 public:
  explicit KeychainCredentialStore(QString serviceName = QLatin1String(kKeychainServiceName));

  QCoro::Task<CredentialResult<std::optional<QString>>> read(QString key) override;
  QCoro::Task<CredentialResult<void>> write(QString key, QString secret) override;
  QCoro::Task<CredentialResult<void>> remove(QString key) override;

 private:
  QString _serviceName;
};
