#include "cloud_test_fixture.h"

#include "cloud_stand_in.h"
#include "constants/app_platform.h"
#include "data/app_storage.h"
#include "service/api/qt_cloud_http_transport.h"
#include "utils/app_key_value_store.h"

namespace cloud_test {

CloudTest::CloudTest() {
  runUntilDone(initAppStorage());
  appStorage().writeInMemory(QLatin1String(app_storage_keys::kVersion), QLatin1String(kBuildNumber));
  appStorage().writeInMemory(QLatin1String(app_storage_keys::kPlatform), QLatin1String(kAppPlatformName));
}

CloudTest::~CloudTest() { runUntilDone(releaseAppStorageForReset()); }

CloudServiceContext CloudTest::rawContext() const {
  return CloudServiceContext{QStringLiteral("https://cloud.test"), _raw, _clock, _session};
}

CloudServiceContext CloudTest::standInContext() const {
  CloudStandIn& standIn = CloudStandIn::shared();
  standIn.reset();
  return CloudServiceContext{standIn.baseUrl(), std::make_shared<QtCloudHttpTransport>(_clock), _clock, _session};
}

QJsonObject CloudTest::envelope(const QString& code, const QString& message, const QJsonValue& data) {
  QJsonObject object{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
  // An undefined value leaves the member out, while null is sent as null.
  if (!data.isUndefined()) object.insert(QStringLiteral("data"), data);
  return object;
}

}  // namespace cloud_test
