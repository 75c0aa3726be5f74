// The installation's telemetry device id and the platform facts that events carry.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

class AppKeyValueStore;

inline constexpr char kTrackingDeviceIdKey[] = "tracking_device_id";

struct TrackingPlatformInfo {
  QString hostName;
  QString osVersion;  // the operating system's version text
  QString locale;     // the locale name, such as "zh_CN"
};

// What this machine reports.
APP_EXPORT TrackingPlatformInfo systemTrackingPlatformInfo();

// COMPUTERNAME, else HOSTNAME, else the machine's own host name, else "unknown"; empty values count as unset.
APP_EXPORT QString trackingHostName(const std::optional<QString>& computerName, const std::optional<QString>& hostName,
                                    const QString& machineHostName);

// "d_" and the first 16 lower-case hexadecimal digits of the SHA-256 of "<host>_linux_<os version>".
APP_EXPORT QString makeTrackingDeviceId(const QString& hostName, const QString& osVersion);

// The stored id when it is a non-empty text, whatever its form; else a new one, written to the store.
// Throws AppStorageStateError through `store` when the store is not open.
APP_EXPORT QString getOrCreateTrackingDeviceId(AppKeyValueStore& store, const TrackingPlatformInfo& platform);
