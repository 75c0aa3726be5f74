// The start-up services' AI image settings: one storage for the process, kept in the settings store the
// start-up opens and in the credential store that also keeps the session token, and never holding on to a
// settings store that a data reset released.
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

#include "account/fake_credential_store.h"
#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "main/app_startup_services.h"
#include "persistence_fixture.h"
#include "run_until_done.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "utils/app_key_value_store.h"

namespace {

using test_support::runUntilDone;

AppStartupDeps depsOver(std::shared_ptr<CredentialStore> credentials) {
  AppStartupDeps deps;
  deps.credentials = std::move(credentials);
  return deps;
}

AiImageApiSettings relaySettings(const QString& key) {
  AiImageApiSettings settings;
  settings.setConnection(AiImageModelPreset::image2, {QStringLiteral("https://relay.example/v1"), key, {}});
  return settings;
}

class AppStartupServicesTest : public persistence_test::PersistenceTest {
 protected:
  ~AppStartupServicesTest() override { releaseSessionTokenStorage(); }

  QByteArray settingsFile() {
    QFile file(appStorage().storeFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
  AppStartupServices services{depsOver(credentials)};
};

TEST_F(AppStartupServicesTest, SettingsSavedAfterTheStoreOpensAreKeptInBothStoresAndReadBack) {
  runUntilDone(services.openAppStorage());
  AiImageApiSettingsStorage& storage = services.aiImageApiSettings();
  ASSERT_TRUE(runUntilDone(storage.save(relaySettings(QStringLiteral("sk-startup")))));

  EXPECT_EQ(&sessionTokenStorage().credentialStore(), credentials.get());
  EXPECT_TRUE(credentials->items().value(aiImageApiKeysCredentialName(AiImageModelPreset::image2)).contains("sk-startup"));
  EXPECT_TRUE(appStorage().read(QString::fromLatin1(kAiImageApiSettingsKey)).has_value());
  runUntilDone(appStorage().flush());
  EXPECT_FALSE(settingsFile().contains("sk-startup"));
  // Another storage over the same two stores (the next run) finds them configured.
  AiImageApiSettingsStorage nextRun(appStorage(), credentials);
  const AiImageApiSettings loaded = runUntilDone(nextRun.load());
  EXPECT_TRUE(loaded.isConfiguredFor(AiImageModelPreset::image2));
  EXPECT_EQ(loaded.connectionFor(AiImageModelPreset::image2).apiKey, "sk-startup");
  EXPECT_EQ(&services.aiImageApiSettings(), &storage);
}

TEST_F(AppStartupServicesTest, WithoutAnOpenSettingsStoreLoadingFailsWithItsStateError) {
  EXPECT_THROW(runUntilDone(services.aiImageApiSettings().load()), AppStorageStateError);
  runUntilDone(services.openAppStorage());
  ASSERT_TRUE(runUntilDone(services.aiImageApiSettings().save(relaySettings(QStringLiteral("sk-before-reset")))));
  // The data reset forgets the store: the storage must not read the released one.
  runUntilDone(releaseAppStorageForReset());
  EXPECT_THROW(runUntilDone(services.aiImageApiSettings().load()), AppStorageStateError);
}

}  // namespace
