#include "service/api/account_cloud_session.h"

#include "entity/photog.h"

CloudIdentity AccountCloudSession::storedIdentity() {
  const std::optional<Photog> account = Photog::getFromLocal();
  if (!account) return {};
  CloudIdentity identity;
  identity.gid = QString::number(account->id);
  if (account->staff) identity.sid = QString::number(account->staff->id);
  identity.sessionToken = account->sessionToken.value_or(QString());
  return identity;
}

void AccountCloudSession::logout() {
  if (_signOut) _signOut();
}

void AccountCloudSession::showNoPermissionTips() {
  if (_signInController) _showNoPermissionTips();
}

std::shared_ptr<AccountCloudSession> appCloudSession() {
  static const std::shared_ptr<AccountCloudSession> session = std::make_shared<AccountCloudSession>();
  return session;
}
