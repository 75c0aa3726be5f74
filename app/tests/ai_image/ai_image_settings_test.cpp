// The AI image settings as values: normalisation, vendors, reading and writing the stored document, the
// vendor lookups and the known providers.
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "ai_image/ai_image_test_presets.h"

#include "service/ai_image/ai_image_api_provider.h"
#include "service/ai_image/ai_image_api_settings.h"
#include "service/ai_image/ai_inpaint_logger.h"
#include "service/ai_image/ai_inpaint_remote_config.h"

namespace {

QJsonObject documentOf(const char* json) { return QJsonDocument::fromJson(json).object(); }

QStringList vendorNames(const QList<AiImageApiVendor>& vendors) {
  QStringList names;
  for (const AiImageApiVendor& vendor : vendors) names.append(vendor.vendor);
  return names;
}

TEST(AiImageBaseUrlTest, NormalisationTrimsAndStripsEveryTrailingSlashOnly) {
  const struct {
    const char* given;
    const char* normalized;
  } cases[] = {{"  abc///  ", "abc"}, {"/", ""}, {" / / ", "/ "}, {"HTTPS://A.b//v1/", "HTTPS://A.b//v1"}, {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(AiInpaintRemoteConfig::normalizeBaseUrl(QString::fromUtf8(c.given)), QString::fromUtf8(c.normalized)) << c.given;
  }
}

TEST(AiImageVendorTest, EqualityAndHashFollowTheNormalisedBaseUrlOnly) {
  const AiImageApiVendor a{"A", " https://x/v1// ", true, false};
  const AiImageApiVendor b{"B", "https://x/v1", false, true};
  const AiImageApiVendor c{"A", "https://x/V1", true, false};
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, c);
  EXPECT_TRUE(AiImageApiVendor::customPlaceholder().isNewCustomPlaceholder());
  EXPECT_TRUE(AiImageApiVendor::customPlaceholder().isCustom);
  EXPECT_FALSE(AiImageApiVendor::customPlaceholder().isLaozhang());
  EXPECT_TRUE((AiImageApiVendor{"L", "https://api.laozhang.ai/v1/", false, false}.isLaozhang()));
}

TEST(AiImageVendorTest, OfficialReadsFromTrueOneAndTextOneOnly) {
  const struct {
    const char* json;
    bool official;
  } cases[] = {{R"({"isOfficial": true})", true},    {R"({"isOfficial": 1})", true},   {R"({"isOfficial": "1"})", true},
               {R"({"isOfficial": "true"})", false}, {R"({"isOfficial": 0})", false},  {R"({})", false}};
  for (const auto& c : cases) {
    const AiImageApiVendor vendor = AiImageApiVendor::fromJson(documentOf(c.json));
    EXPECT_EQ(vendor.isOfficial, c.official) << c.json;
    EXPECT_TRUE(vendor.isCustom);
  }
}

TEST(AiImageConnectionTest, HintsNameWhatIsMissing) {
  const struct {
    const char* baseUrl;
    const char* key;
    std::optional<QString> hint;
  } cases[] = {{"https://x", "k", std::nullopt},
               {" ", "", QStringLiteral("请选择服务商并填写令牌")},
               {"", " k ", QStringLiteral("请选择服务商")},
               {"https://x", "  ", QStringLiteral("请填写令牌")}};
  for (const auto& c : cases) {
    const AiImageModelConnection connection{c.baseUrl, c.key, {}};
    EXPECT_EQ(connection.configurationHint(), c.hint) << c.baseUrl << "|" << c.key;
    EXPECT_EQ(connection.isConfigured(), !c.hint.has_value());
  }
}

TEST(AiImageSettingsJsonTest, EmptySettingsAreNotConfigured) {
  const AiImageApiSettings settings;
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    EXPECT_FALSE(settings.isConfiguredFor(preset));
    EXPECT_EQ(settings.configurationHintFor(preset), QStringLiteral("请选择服务商并填写令牌"));
  }
}

TEST(AiImageSettingsJsonTest, FlatDocumentGivesBothPresetsTheConnectionWithoutSeeding) {
  const AiImageApiSettings settings = AiImageApiSettings::fromJson(documentOf(
      R"({"baseUrl": "https://relay/v1", "apiKey": "sk-1", "vendorApiKeys": {"image2": {"https://a": "k"}},
          "customVendors": {"image2": [{"vendor": "V", "baseUrl": "https://v"}]}})"));
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    EXPECT_EQ(settings.connectionFor(preset).baseUrl, "https://relay/v1");
    EXPECT_EQ(settings.connectionFor(preset).apiKey, "sk-1");
    EXPECT_TRUE(settings.customVendorsFor(preset).isEmpty());
    EXPECT_TRUE(settings.vendorApiKeysFor(preset).isEmpty());
  }
}

TEST(AiImageSettingsJsonTest, DocumentWithOnlyImage2LeavesNanoBananaEmpty) {
  const AiImageApiSettings settings = AiImageApiSettings::fromJson(
      documentOf(R"({"image2": {"baseUrl": "https://a", "apiKey": null, "vendorName": 5}, "nanoBanana": 7})"));
  EXPECT_EQ(settings.connectionFor(kImage2).baseUrl, "https://a");
  EXPECT_EQ(settings.connectionFor(kImage2).apiKey, "");
  EXPECT_EQ(settings.connectionFor(kImage2).vendorName, "5");
  const AiImageModelConnection nano = settings.connectionFor(kNano);
  EXPECT_TRUE(nano.baseUrl.isEmpty() && nano.apiKey.isEmpty() && nano.vendorName.isEmpty());
}

TEST(AiImageSettingsJsonTest, CustomVendorsNeedAnUntrimmedNameAndBaseUrl) {
  const AiImageApiSettings settings = AiImageApiSettings::fromJson(documentOf(R"({"image2": {},
      "customVendors": {"image2": [{"vendor": "NoUrl"}, {"baseUrl": "https://no-name"}, {"vendor": "  ", "baseUrl": "https://blank"},
                                   "text", {"vendor": "Ok", "baseUrl": "https://ok", "isOfficial": "1"}],
                        "nanoBanana": {"vendor": "not a list"}}})"));
  const QList<AiImageApiVendor> vendors = settings.customVendorsFor(kImage2);
  EXPECT_EQ(vendorNames(vendors), (QStringList{"  ", "Ok"}));
  EXPECT_TRUE(vendors[1].isOfficial);
  EXPECT_TRUE(vendors[0].isCustom && vendors[1].isCustom);
  EXPECT_TRUE(settings.customVendorsFor(kNano).isEmpty());
}

TEST(AiImageSettingsJsonTest, RememberedKeysAreTrimmedAndAnExistingKeyWinsOverSeeding) {
  const AiImageApiSettings settings = AiImageApiSettings::fromJson(documentOf(R"({
      "image2": {"baseUrl": "https://a/", "apiKey": " typed "},
      "nanoBanana": {"baseUrl": "https://b//", "apiKey": " nano "},
      "vendorApiKeys": {"image2": {" https://a ": " remembered ", "https://blank": "  ", "  ": "x", "https://null": null},
                        "nanoBanana": "no object"}})"));
  EXPECT_EQ(settings.vendorApiKeysFor(kImage2), (AiImageVendorApiKeys{{"https://a", "remembered"}}));
  EXPECT_EQ(settings.vendorApiKeysFor(kNano), (AiImageVendorApiKeys{{"https://b", "nano"}}));
}

TEST(AiImageSettingsJsonTest, WritingKeepsVendorNameOnlyWhenNotBlankAndLeavesEmptyListsOut) {
  AiImageApiSettings settings;
  settings.setConnection(kImage2, {"https://a", "k", " Mine "});
  settings.setConnection(kNano, {"https://b", "", "  "});
  settings.setCustomVendorsFor(kNano, {{"V", "https://v", true, false}});
  const QJsonObject document = settings.toJson();
  EXPECT_EQ(document.value("image2").toObject().value("vendorName"), QJsonValue(" Mine "));
  EXPECT_FALSE(document.value("nanoBanana").toObject().contains("vendorName"));
  EXPECT_EQ(document.value("customVendors").toObject().keys(), QStringList{"nanoBanana"});
  EXPECT_EQ(document.value("customVendors")["nanoBanana"][0].toObject(),
            documentOf(R"({"vendor": "V", "baseUrl": "https://v", "isOfficial": true})"));
  EXPECT_FALSE(document.contains("vendorApiKeys"));
  const AiImageApiSettings reread = AiImageApiSettings::fromJson(document);
  EXPECT_EQ(reread.customVendorsFor(kNano).size(), 1);
  EXPECT_EQ(reread.connectionFor(kImage2).vendorName, " Mine ");
}

class AiImageVendorLookupTest : public testing::Test {
 protected:
  AiInpaintRemoteConfig config;
  const QString openAi = AiImageKnownHosts::standard().openAiBaseUrl;
};

TEST_F(AiImageVendorLookupTest, BuiltInVendorsServeUntilAConfigurationGivesAList) {
  EXPECT_EQ(vendorNames(config.vendorsFor(kImage2)), QStringList{"OpenAI"});
  EXPECT_EQ(vendorNames(config.vendorsFor(kNano)), QStringList{"Google AI"});
  EXPECT_EQ(config.defaultVendorFor(kImage2).baseUrl, openAi);
  config.apply({{"ai_inpait_vendors", R"({"image2": [{"vendor": "R1", "baseUrl": "https://r1"},
                                                     {"vendor": "R2", "baseUrl": "https://r2"}]})"}});
  // No official vendor in the list: the first one is the default.
  EXPECT_EQ(config.defaultVendorFor(kImage2).vendor, "R1");
  EXPECT_EQ(vendorNames(config.vendorsFor(kNano)), QStringList{"Google AI"});
}

TEST_F(AiImageVendorLookupTest, BaseUrlOfBlanksAndSlashesFindsNoVendor) {
  EXPECT_EQ(config.vendorForBaseUrl(kImage2, " // "), std::nullopt);
  EXPECT_EQ(config.vendorForBaseUrl(kImage2, openAi + "//")->vendor, "OpenAI");
  EXPECT_FALSE(config.isPresetVendor(kImage2, AiImageApiVendor::customPlaceholder()));
  EXPECT_TRUE(config.isPresetVendor(kImage2, {"x", openAi + "/", false, true}));
}

TEST_F(AiImageVendorLookupTest, ResolveVendorWithCustomPrefersConfiguredThenDefaultThenCustomThenNew) {
  const QList<AiImageApiVendor> custom{{"Mine", openAi, false, true}, {"Relay", "https://relay/v1", false, true}};
  const struct {
    QString baseUrl;
    QString name;
    QString vendor;
    bool isCustom;
  } cases[] = {{openAi + "///", "", "OpenAI", false},
               {"  ", "Named", "OpenAI", false},
               {"https://relay/v1/", "", "Relay", true},
               {"https://other/", "", "自定义", true},
               {"https://other/", "  Shop  ", "Shop", true}};
  for (const auto& c : cases) {
    const AiImageApiVendor vendor = config.resolveVendorWithCustom(kImage2, c.baseUrl, c.name, custom);
    EXPECT_EQ(vendor.vendor, c.vendor) << c.baseUrl.toStdString();
    EXPECT_EQ(vendor.isCustom, c.isCustom) << c.baseUrl.toStdString();
  }
  EXPECT_EQ(config.resolveVendorWithCustom(kImage2, "https://other/", "", custom).baseUrl, "https://other/");
}

TEST_F(AiImageVendorLookupTest, VendorOptionsListEachBaseUrlOnceWithThePlaceholderLast) {
  const QList<AiImageApiVendor> custom{{"Dup", openAi + "/", false, true},
                                       {"A", " https://a ", false, true},
                                       {"A again", "https://a//", false, true},
                                       AiImageApiVendor::customPlaceholder(),
                                       {"B", "https://b", false, true}};
  EXPECT_EQ(vendorNames(config.vendorOptionsFor(kImage2, custom)), (QStringList{"OpenAI", "A", "B", "自定义服务商..."}));
  EXPECT_EQ(AiInpaintRemoteConfig::officialNetworkHint({"OpenAI", openAi, true, false}),
            "请确保您的网络能访问到 OpenAI 官方，如果您在中国大陆，建议选择其他中转站");
}

TEST(AiImageProviderTest, ResolveMatchesDefaultBaseUrlsExactlyAfterNormalising) {
  AiInpaintRemoteConfig config;
  const AiImageKnownHosts& hosts = AiImageKnownHosts::standard();
  const struct {
    QString baseUrl;
    std::optional<AiImageApiProvider> provider;
  } cases[] = {{hosts.apiyiBaseUrl + "/", AiImageApiProvider::apiyi},
               {hosts.apiyiBaseUrl + "/v2", std::nullopt},
               {hosts.apiyiBaseUrl.toUpper(), std::nullopt},
               {" " + hosts.laozhangBaseUrl + "// ", AiImageApiProvider::laozhang},
               {hosts.googleAiBaseUrl, AiImageApiProvider::googleAiOfficial},
               {"   ", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(AiImageApiProviderExt::resolve(kImage2, c.baseUrl, config), c.provider) << c.baseUrl.toStdString();
  }
  EXPECT_EQ(aiImageApiProviderText(AiImageApiProvider::apiyi), "AiImageApiProvider.apiyi");
  EXPECT_EQ(aiImageApiProviderLabel(AiImageApiProvider::laozhang), "老张 API");
}

TEST(AiImageProviderTest, ForModelFollowsTheVendorsAndFallsBackToTheMaker) {
  AiInpaintRemoteConfig config;
  const AiImageKnownHosts& hosts = AiImageKnownHosts::standard();
  EXPECT_EQ(AiImageApiProviderExt::forModel(kImage2, config), QList{AiImageApiProvider::openAiOfficial});
  config.apply({{"ai_inpait_vendors",
                 QString(R"({"image2": [{"vendor": "L", "baseUrl": "%1/"}, {"vendor": "Y", "baseUrl": "%2"},
                                        {"vendor": "L2", "baseUrl": "%1"}],
                             "nanoBanana": [{"vendor": "C", "baseUrl": "https://custom"}]})")
                     .arg(hosts.laozhangBaseUrl, hosts.apiyiBaseUrl)}});
  EXPECT_EQ(AiImageApiProviderExt::forModel(kImage2, config),
            (QList{AiImageApiProvider::laozhang, AiImageApiProvider::apiyi}));
  EXPECT_EQ(AiImageApiProviderExt::forModel(kNano, config), QList{AiImageApiProvider::googleAiOfficial});
}

TEST(AiInpaintLogTest, SizesAndStepLines) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{0, "0B"}, {1023, "1023B"}, {1024, "1.0KB"}, {1536, "1.5KB"}, {1048575, "1024.0KB"}, {1048576, "1.00MB"},
               {20 * 1048576 + 5000, "20.00MB"}, {1048576 + 5243, "1.01MB"}};
  for (const auto& c : cases) EXPECT_EQ(AiInpaintLog::sizeOf(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
  EXPECT_EQ(AiInpaintLog::stepLine("HTTP"), "[AI重绘] [HTTP]");
  EXPECT_EQ(AiInpaintLog::stepLine("HTTP", "a=1", 12), "[AI重绘] [HTTP] a=1 | 12ms");
  EXPECT_EQ(AiInpaintLog::stepLine("HTTP", "", 0), "[AI重绘] [HTTP] 0ms");
}

}  // namespace
