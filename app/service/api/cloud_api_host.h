// The cloud service's API host: one origin shared by every service object, taken from the environment
// variable VEXILO_API_HOST. HTTPS is required, except on the loopback interface where a local stand-in of
// the service may answer plain HTTP.
#pragma once

#include <QString>

#include <expected>

#include "app_export.h"

inline constexpr char kCloudApiHostVariable[] = "VEXILO_API_HOST";
// No service is reachable here: without the variable every request fails as "找不到服务器".
inline constexpr char kDefaultCloudApiHost[] = "https://api.vexilo-ai.invalid";

// The origin without a trailing "/", or why the value cannot serve as the API host.
APP_EXPORT std::expected<QString, QString> parseCloudApiHost(const QString& value);
// The variable's host when it is set and usable; otherwise the default (an unusable value is logged).
APP_EXPORT QString cloudApiHost();
