// Telemetry's view of the stored account (Photog::getFromLocal), read afresh at every call.
#pragma once

#include <optional>

#include "app_export.h"
#include "entity/photog.h"
#include "service/tracking/tracking_account.h"

APP_EXPORT std::optional<TrackingAccount> trackingAccountOf(const std::optional<Photog>& account);
// Throws AppStorageStateError before the settings store is open.
APP_EXPORT std::optional<TrackingAccount> localTrackingAccount();
