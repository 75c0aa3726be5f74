#include "service/tracking/tracking_local_account.h"

std::optional<TrackingAccount> trackingAccountOf(const std::optional<Photog>& account) {
  if (!account) return std::nullopt;
  TrackingAccount result;
  result.photogId = account->id;
  if (account->staff) result.staffId = account->staff->id;
  result.sessionToken = account->sessionToken.value_or(QString());
  return result;
}

std::optional<TrackingAccount> localTrackingAccount() { return trackingAccountOf(Photog::getFromLocal()); }
