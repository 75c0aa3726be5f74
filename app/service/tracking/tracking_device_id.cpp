#include "service/tracking/tracking_device_id.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QSysInfo>

#include "constants/app_platform.h"
#include "utils/app_key_value_store.h"

namespace {

std::optional<QString> environmentValue(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name);
}

}  // namespace

TrackingPlatformInfo systemTrackingPlatformInfo() {
  return {trackingHostName(environmentValue("COMPUTERNAME"), environmentValue("HOSTNAME"),
                           QSysInfo::machineHostName()),
          QSysInfo::prettyProductName(), QLocale::system().name()};
}

QString trackingHostName(const std::optional<QString>& computerName, const std::optional<QString>& hostName,
                         const QString& machineHostName) {
  for (const auto& candidate : {computerName, hostName, std::optional<QString>(machineHostName)})
    if (candidate && !candidate->isEmpty()) return *candidate;
  return QStringLiteral("unknown");
}

QString makeTrackingDeviceId(const QString& hostName, const QString& osVersion) {
  const QString seed = hostName + u'_' + QLatin1String(kAppPlatformName) + u'_' + osVersion;
  const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QStringLiteral("d_") + QString::fromLatin1(digest.left(16));
}

QString getOrCreateTrackingDeviceId(AppKeyValueStore& store, const TrackingPlatformInfo& platform) {
  const auto stored = store.read(QString::fromLatin1(kTrackingDeviceIdKey));
  if (stored && stored->isString() && !stored->toString().isEmpty()) return stored->toString();
  const QString deviceId = makeTrackingDeviceId(platform.hostName, platform.osVersion);
  store.write(QString::fromLatin1(kTrackingDeviceIdKey), deviceId);
  return deviceId;
}
