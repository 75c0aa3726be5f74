/*
 * Turns a credential store error into one line of text for the user and gives the interface its
 * destructor.
 */
#include "utils/credential_store.h"

CredentialStore::~CredentialStore() = default;

QString credentialStoreFailureText(const CredentialStoreError& error) {
  QString text;
  switch (error.kind) {
    case CredentialStoreError::Kind::NoBackend:
      text = QStringLiteral("系统凭据存储不可用");
      break;
    case CredentialStoreError::Kind::AccessDenied:
      text = QStringLiteral("系统凭据存储拒绝了访问");
      break;
    case CredentialStoreError::Kind::Other:
      text = QStringLiteral("系统凭据存储未能完成操作");
      break;
  }
  // Trimmed first, so a reason of spaces only counts as none and no empty pair of brackets is
  // appended.
  const QString detail = error.message.trimmed();
  if (detail.isEmpty() || detail.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0) return text;
  return text + QStringLiteral("（") + detail + QStringLiteral("）");
}
