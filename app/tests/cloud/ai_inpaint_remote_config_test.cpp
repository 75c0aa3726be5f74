// The AI repaint's switch and vendor lists from the system configuration.
#include <gtest/gtest.h>

#include "service/ai_image/ai_inpaint_remote_config.h"

namespace {

using Config = QMap<QString, QString>;

// Flattens the vendors to their names in list order. An absent list and an empty one both come out
// as an empty QStringList, so a test that needs the difference has to check the optional itself.
QStringList names(const std::optional<QList<AiImageApiVendor>>& vendors) {
  QStringList result;
  for (const AiImageApiVendor& vendor : vendors.value_or(QList<AiImageApiVendor>{})) result.append(vendor.vendor);
  return result;
}

// The text is neither trimmed nor read as a number or boolean: "1 ", "01" and "true" all leave the
// switch off.
TEST(AiInpaintRemoteConfigTest, OnlyTheExactTextOneSwitchesAiRepaintOn) {
  const struct {
    std::optional<QString> value;
    bool enabled;
  } cases[] = {{QStringLiteral("1"), true}, {QStringLiteral("true"), false}, {QStringLiteral("01"), false},
               {QStringLiteral("1 "), false}, {QStringLiteral(""), false}, {std::nullopt, false}};
  AiInpaintRemoteConfig config;
  EXPECT_FALSE(config.aiInpaintEnabled());
  // One config object serves all rows, so the row after "1" also shows that a later apply turns
  // the switch off again.
  for (const auto& c : cases) {
    Config map;
    // The nullopt row leaves the key out of the map, which keeps "absent" apart from the empty
    // text.
    if (c.value) map.insert("ai_inpait_enable", *c.value);
    config.apply(map);
    EXPECT_EQ(config.aiInpaintEnabled(), c.enabled) << c.value.value_or("<absent>").toStdString();
  }
}

// Unusable entries are dropped one by one without spoiling the list: of the five under image2, the
// empty name, the missing baseUrl and the bare string go, and B and A stay in their order.
TEST(AiInpaintRemoteConfigTest, VendorListsKeepNamedVendorsWithABaseUrlInOrder) {
  AiInpaintRemoteConfig config;
  config.apply({{"ai_inpait_enable", "1"},
                {"ai_inpait_vendors", R"({
                  "image2": [{"vendor": "B", "baseUrl": "https://b/v1", "isOfficial": 1},
                             {"vendor": "", "baseUrl": "https://x"},
                             {"vendor": "NoUrl"},
                             "not an object",
                             {"vendor": "A", "baseUrl": "https://a/", "isOfficial": "true"}],
                  "nanoBanana": [{"baseUrl": "https://only-url"}],
                  "other": [{"vendor": "Z", "baseUrl": "https://z"}]})"}});
  EXPECT_TRUE(config.aiInpaintEnabled());
  const std::optional<QList<AiImageApiVendor>> image2 = config.configuredVendors(AiImageModelPreset::image2);
  EXPECT_EQ(names(image2), (QStringList{"B", "A"}));
  ASSERT_TRUE(image2);
  EXPECT_TRUE((*image2)[0].isOfficial);
  EXPECT_FALSE((*image2)[1].isOfficial);
  EXPECT_EQ((*image2)[1].baseUrl, "https://a/");  // as configured
  EXPECT_FALSE((*image2)[0].isCustom);
  // A list without one usable vendor leaves the preset to its built-in vendors.
  EXPECT_EQ(config.configuredVendors(AiImageModelPreset::nanoBanana), std::nullopt);
}

// The flag is pasted into the JSON unquoted, so 1 arrives as a number and "1" as a text. Both
// count as official, while the text "true" does not.
TEST(AiInpaintRemoteConfigTest, OfficialFlagsReadTrueOneAndTextOne) {
  const struct {
    const char* flag;
    bool official;
  } cases[] = {{"true", true}, {"1", true}, {R"("1")", true}, {R"("true")", false}, {"0", false}, {"null", false}};
  for (const auto& c : cases) {
    AiInpaintRemoteConfig config;
    config.apply({{"ai_inpait_vendors",
                   QStringLiteral(R"({"image2":[{"vendor":"V","baseUrl":"u","isOfficial":%1}]})").arg(QLatin1String(c.flag))}});
    const auto vendors = config.configuredVendors(AiImageModelPreset::image2);
    // Has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(vendors) << c.flag;
    EXPECT_EQ(vendors->front().isOfficial, c.official) << c.flag;
  }
}

// Both presets are filled first, so that the nullopt results below mean the old lists were cleared
// and not that they were never set.
TEST(AiInpaintRemoteConfigTest, EachApplyReplacesEveryListAndBadTextLeavesNone) {
  AiInpaintRemoteConfig config;
  config.apply({{"ai_inpait_vendors", R"({"image2":[{"vendor":"V","baseUrl":"u"}],"nanoBanana":[{"vendor":"N","baseUrl":"n"}]})"}});
  EXPECT_EQ(names(config.configuredVendors(AiImageModelPreset::nanoBanana)), QStringList{"N"});
  for (const char* text : {"not json", "[1,2]", "", R"({"image2":{}})"}) {
    config.apply({{"ai_inpait_enable", "1"}, {"ai_inpait_vendors", QString::fromLatin1(text)}});
    // The switch is read independently of the vendor text: an unreadable list does not turn it
    // off.
    EXPECT_TRUE(config.aiInpaintEnabled()) << text;
    EXPECT_EQ(config.configuredVendors(AiImageModelPreset::image2), std::nullopt) << text;
    EXPECT_EQ(config.configuredVendors(AiImageModelPreset::nanoBanana), std::nullopt) << text;
  }
}

}  // namespace
