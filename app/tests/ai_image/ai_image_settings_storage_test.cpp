// Loading and saving the AI image settings: the document never holds a key, the keys sit in the
// credential store, older forms are migrated at once, and an unreachable store keeps keys in memory only.
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ai_image/ai_image_test_presets.h"

#include "account/fake_credential_store.h"
#include "run_until_done.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "utils/app_key_value_store.h"

namespace {

using test_support::runUntilDone;

class AiImageSettingsStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    store = runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
  }
  AiImageApiSettingsStorage storage() { return AiImageApiSettingsStorage(*store, credentials); }
  QByteArray settingsFile() const {
    QFile file(store->storeFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void putDocument(const char* json) { store->write(kAiImageApiSettingsKey, QJsonDocument::fromJson(json).object()); }

  QTemporaryDir dir;
  std::unique_ptr<AppKeyValueStore> store;
  std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
};

TEST_F(AiImageSettingsStorageTest, NothingStoredGivesEmptySettingsAndWritesNothing) {
  AiImageApiSettingsStorage s = storage();
  const AiImageApiSettings settings = runUntilDone(s.load());
  EXPECT_FALSE(settings.isConfiguredFor(kImage2));
  EXPECT_FALSE(settings.isConfiguredFor(kNano));
  EXPECT_FALSE(store->read(kAiImageApiSettingsKey));
  EXPECT_TRUE(credentials->items().isEmpty());
}

TEST_F(AiImageSettingsStorageTest, LegacyEntryWithKeyMovesIntoTheCredentialStoreAndGoes) {
  store->write(kAiImageLegacyApiConfigKey, QJsonObject{{"baseUrl", "https://relay/v1"}, {"apiKey", "sk-legacy"}});
  AiImageApiSettingsStorage s = storage();
  const AiImageApiSettings settings = runUntilDone(s.load());
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    EXPECT_EQ(settings.connectionFor(preset).baseUrl, "https://relay/v1");
    EXPECT_EQ(settings.connectionFor(preset).apiKey, "sk-legacy");
  }
  EXPECT_FALSE(store->read(kAiImageLegacyApiConfigKey));
  ASSERT_TRUE(store->read(kAiImageApiSettingsKey));
  EXPECT_FALSE(settingsFile().contains("sk-legacy"));
  EXPECT_TRUE(credentials->items().value(aiImageApiKeysCredentialName(kNano)).contains("sk-legacy"));
}

TEST_F(AiImageSettingsStorageTest, LegacyEntryWithBlankKeyIsLeftAlone) {
  store->write(kAiImageLegacyApiConfigKey, QJsonObject{{"baseUrl", "https://relay/v1"}, {"apiKey", "  "}});
  AiImageApiSettingsStorage s = storage();
  EXPECT_FALSE(runUntilDone(s.load()).isConfiguredFor(kImage2));
  EXPECT_TRUE(store->read(kAiImageLegacyApiConfigKey));
  EXPECT_FALSE(store->read(kAiImageApiSettingsKey));
}

TEST_F(AiImageSettingsStorageTest, FlatDocumentWithoutKeyIsNotRewritten) {
  store->write(kAiImageApiSettingsKey, QJsonObject{{"baseUrl", "https://relay/v1"}, {"apiKey", ""}});
  AiImageApiSettingsStorage s = storage();
  EXPECT_EQ(runUntilDone(s.load()).connectionFor(kNano).baseUrl, "https://relay/v1");
  EXPECT_EQ(store->read(kAiImageApiSettingsKey)->toObject().keys(), (QStringList{"apiKey", "baseUrl"}));
}

TEST_F(AiImageSettingsStorageTest, KeysInAnOlderDocumentMoveToTheStoreAtOnce) {
  putDocument(R"({"image2": {"baseUrl": "https://a", "apiKey": "sk-doc"}, "nanoBanana": {},
                  "vendorApiKeys": {"nanoBanana": {"https://n": "sk-remembered"}}})");
  AiImageApiSettingsStorage s = storage();
  const AiImageApiSettings settings = runUntilDone(s.load());
  EXPECT_EQ(settings.connectionFor(kImage2).apiKey, "sk-doc");
  EXPECT_EQ(settings.vendorApiKeysFor(kNano).value("https://n"), "sk-remembered");
  const QJsonObject rewritten = store->read(kAiImageApiSettingsKey)->toObject();
  EXPECT_EQ(rewritten.value("image2")["apiKey"], QJsonValue(""));
  EXPECT_FALSE(rewritten.contains("vendorApiKeys"));
  EXPECT_FALSE(settingsFile().contains("sk-"));
  // Read back from the store alone.
  AiImageApiSettingsStorage again = storage();
  const AiImageApiSettings reread = runUntilDone(again.load());
  EXPECT_EQ(reread.connectionFor(kImage2).apiKey, "sk-doc");
  EXPECT_EQ(reread.vendorApiKeysFor(kImage2).value("https://a"), "sk-doc");
  EXPECT_EQ(reread.vendorApiKeysFor(kNano).value("https://n"), "sk-remembered");
}

TEST_F(AiImageSettingsStorageTest, CredentialItemWinsOverKeysTheDocumentCarries) {
  putDocument(R"({"image2": {"baseUrl": "https://a", "apiKey": "sk-old"}, "nanoBanana": {}})");
  credentials->setItem(aiImageApiKeysCredentialName(kImage2), R"({"apiKey": "sk-new", "vendorApiKeys": {"https://b": "sk-b"}})");
  AiImageApiSettingsStorage s = storage();
  const AiImageApiSettings settings = runUntilDone(s.load());
  EXPECT_EQ(settings.connectionFor(kImage2).apiKey, "sk-new");
  EXPECT_EQ(settings.vendorApiKeysFor(kImage2), (AiImageVendorApiKeys{{"https://a", "sk-new"}, {"https://b", "sk-b"}}));
}

TEST_F(AiImageSettingsStorageTest, SaveKeepsEveryKeyOutOfTheDocumentAndASecondStoreFindsThem) {
  const QString persisted = dir.filePath("credentials.json");
  auto first = std::make_shared<FakeCredentialStore>(persisted);
  AiImageApiSettingsStorage s(*store, first);
  AiImageApiSettings settings;
  settings.setConnection(kNano, {"https://n/", "sk-secret", "Relay"});
  settings.setCustomVendorsFor(kNano, {{"Relay", "https://n/", false, true}});
  settings.setVendorApiKeysFor(kNano, {{"https://n", "sk-secret"}});
  ASSERT_TRUE(runUntilDone(s.save(settings)));
  EXPECT_FALSE(settingsFile().contains("sk-secret"));
  EXPECT_TRUE(settingsFile().contains("https://n/"));

  auto reopened = runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
  AiImageApiSettingsStorage second(*reopened, std::make_shared<FakeCredentialStore>(persisted));
  const AiImageApiSettings loaded = runUntilDone(second.load());
  EXPECT_EQ(loaded.connectionFor(kNano).apiKey, "sk-secret");
  EXPECT_EQ(loaded.connectionFor(kNano).vendorName, "Relay");
  EXPECT_EQ(loaded.customVendorsFor(kNano).size(), 1);
}

// A missing store, and one that fails without a reason (no secret service running on the session bus).
class AiImageSettingsUnreachableStoreTest : public AiImageSettingsStorageTest,
                                            public testing::WithParamInterface<CredentialStoreError::Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, AiImageSettingsUnreachableStoreTest,
                         testing::Values(CredentialStoreError::Kind::NoBackend, CredentialStoreError::Kind::Other));

TEST_P(AiImageSettingsUnreachableStoreTest, KeepsKeysInMemoryOnlyAndSaysSoOnce) {
  credentials->failWith(GetParam());
  AiImageApiSettingsStorage s = storage();
  AiImageApiSettings settings;
  settings.setConnection(kImage2, {"https://a", "sk-memory", ""});
  ASSERT_TRUE(runUntilDone(s.save(settings)));
  EXPECT_FALSE(settingsFile().contains("sk-memory"));
  EXPECT_TRUE(s.memoryOnly());
  EXPECT_EQ(s.takeMemoryOnlyNotice(), QStringLiteral("系统凭据存储不可用，令牌仅在本次运行期间保留"));
  EXPECT_EQ(s.takeMemoryOnlyNotice(), std::nullopt);
  EXPECT_EQ(runUntilDone(s.load()).connectionFor(kImage2).apiKey, "sk-memory");
  // A new run knows nothing of it.
  AiImageApiSettingsStorage nextRun = storage();
  EXPECT_EQ(runUntilDone(nextRun.load()).connectionFor(kImage2).apiKey, "");
}

TEST_F(AiImageSettingsStorageTest, RefusingStoreFailsTheSaveWithAReasonAndWritesNoDocument) {
  credentials->failWith(CredentialStoreError::Kind::AccessDenied);
  AiImageApiSettingsStorage s = storage();
  AiImageApiSettings settings;
  settings.setConnection(kImage2, {"https://a", "sk-refused", ""});
  const std::expected<void, QString> saved = runUntilDone(s.save(settings));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), QStringLiteral("无法保存令牌：系统凭据存储拒绝了访问（测试凭据存储不可用）"));
  EXPECT_FALSE(saved.error().contains("sk-refused"));
  EXPECT_FALSE(store->read(kAiImageApiSettingsKey));
  EXPECT_FALSE(s.memoryOnly());
}

// The reason shown names what failed in Chinese; the store's own reason follows only when it says something.
TEST(CredentialStoreFailureText, NamesTheFailureAndKeepsOnlyAMeaningfulReason) {
  struct Case {
    CredentialStoreError error;
    const char* expected;
  };
  const Case cases[] = {
      {{CredentialStoreError::Kind::Other, "Unknown error"}, "系统凭据存储未能完成操作"},
      {{CredentialStoreError::Kind::Other, "  "}, "系统凭据存储未能完成操作"},
      {{CredentialStoreError::Kind::NoBackend, ""}, "系统凭据存储不可用"},
      {{CredentialStoreError::Kind::AccessDenied, "Access was denied"}, "系统凭据存储拒绝了访问（Access was denied）"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(credentialStoreFailureText(c.error), QString::fromUtf8(c.expected)) << c.error.message.toStdString();
  }
}

}  // namespace
