// The strict JSON settings of both watermark features: which texts are valid, and what they read as.
#include <gtest/gtest.h>

#include <string>

#include "watermark/pick_thumb_wm_json.h"
#include "watermark/wm_tool_export_json.h"

namespace engine {
namespace {

// The objects the apps write, with `extra` keys added at the end.
std::string thumb_json(const std::string& extra = "") {
  // The spaces around the text catch a reader that trims, and the colour 4294901760 (0xFFFF0000)
  // lies above the int32 maximum, so it has to be read as unsigned. `extra` goes in right before
  // the closing brace and must bring its own leading comma.
  return R"({"enabled":true,"wmType":0,"wmLayout":1,"wmGridIndex":4,"wmOpacity":60,"wmText":" 样片 ",)"
         R"("wmTextColor":4294901760,"wmImagePath":null,"wmThumbGridShortSideFrac":0.32,)"
         R"("wmThumbTiledShortSideFrac":0.21,"wmThumbGridUnitCap":560.0,"wmThumbTiledUnitCap":360.0)" +
         extra + "}";
}

std::string tool_json(const std::string& extra = "") {
  // The text is empty rather than null or absent, which the reader has to keep apart. As above,
  // `extra` starts with a comma.
  return R"({"wmType":1,"wmLayout":2,"wmGridIndex":8,"wmOpacity":80,"wmText":"","wmTextColor":4278190335,)"
         R"("wmImagePath":"/tmp/logo.png","fontSizeLogical":40,"imageScalePercent":150,"angleDeg":-30.0,)"
         R"("customNormX":0.25,"customNormY":0.75,"jpgQuality":100)" +
         extra + "}";
}

// The object with the value of `key` replaced. The fixtures' values hold no comma or closing brace, so a
// value ends at the next one.
std::string with_value(std::string json, const std::string& key, const std::string& value) {
  // The closing quote and the colon are part of the search, so "wmText" does not match
  // "wmTextColor". The key must be present in the object.
  const size_t colon = json.find(':', json.find("\"" + key + "\":"));
  // In {"a":1,"b":2} with key a, the colon is at 4 and the comma at 6, so one character from index
  // 5 is replaced.
  const size_t end = json.find_first_of(",}", colon + 1);
  return json.replace(colon + 1, end - colon - 1, value);
}

// The object without the keys.
std::string without(std::string json, std::initializer_list<std::string> keys) {
  // Positions are looked up afresh for each key, since every erase shifts the text behind it.
  for (const std::string& key : keys) {
    const size_t at = json.find("\"" + key + "\":");
    // In {"a":1,"b":2}, removing a erases 6 characters from index 1 and leaves {"b":2}. Removing
    // b, whose value ends at the brace, erases 6 from index 6, the comma before it, and leaves
    // {"a":1}. A last key therefore needs another key in front of it.
    const size_t end = json.find_first_of(",}", json.find(':', at) + 1);
    // With its following comma, or with the preceding one when it is the last key.
    json.erase(json[end] == ',' ? at : at - 1, json[end] == ',' ? end + 1 - at : end - at + 1);
  }
  return json;
}

TEST(PickThumbWmJson, TheAppsObjectReadsField) {
  const auto settings = parse_pick_thumb_wm_json(thumb_json());
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_TRUE(settings->enabled);
  EXPECT_EQ(settings->mark.wm_type, 0);
  EXPECT_EQ(settings->mark.wm_layout, 1);
  EXPECT_EQ(settings->mark.wm_grid_index, 4);
  EXPECT_EQ(settings->mark.wm_opacity, 60);
  // The outer spaces survive: the text is taken as written.
  EXPECT_EQ(settings->mark.wm_text, " 样片 ");
  EXPECT_EQ(settings->mark.wm_text_color, 4294901760u);
  // A JSON null reads as no value, the same as an absent key would.
  EXPECT_EQ(settings->mark.wm_image_path, std::nullopt);
  EXPECT_EQ(settings->wm_thumb_grid_short_side_frac, 0.32f);
  EXPECT_EQ(settings->wm_thumb_tiled_short_side_frac, 0.21f);
  EXPECT_EQ(settings->wm_thumb_grid_unit_cap, 560.0f);
  EXPECT_EQ(settings->wm_thumb_tiled_unit_cap, 360.0f);
}

// The array has no names, so position alone decides the meaning: enabled, the seven mark values,
// then the four thumbnail numbers. Reordering the fields on the reader's side would break this
// form even if the object form still passed.
TEST(PickThumbWmJson, AnArrayOfTheTwelveValuesInKeyOrderReadsAlike) {
  const auto settings =
      parse_pick_thumb_wm_json(R"([false, 1, 0, -3, 150, null, 255, "/p/logo.png", null, 0.3, 30, 5000])");
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_FALSE(settings->enabled);
  EXPECT_EQ(settings->mark.wm_type, 1);
  EXPECT_EQ(settings->mark.wm_grid_index, -3);
  EXPECT_EQ(settings->mark.wm_opacity, 150);
  EXPECT_EQ(settings->mark.wm_text, std::nullopt);
  EXPECT_EQ(settings->mark.wm_text_color, 255u);
  EXPECT_EQ(settings->mark.wm_image_path, "/p/logo.png");
  EXPECT_EQ(settings->wm_thumb_grid_short_side_frac, std::nullopt);
  EXPECT_EQ(settings->wm_thumb_tiled_short_side_frac, 0.3f);
  EXPECT_EQ(settings->wm_thumb_grid_unit_cap, 30.0f);
  EXPECT_EQ(settings->wm_thumb_tiled_unit_cap, 5000.0f);
}

// Texts and the four number keys may be absent or null, while the other keys must be there with
// the right type. A known key may appear once only, even if the repeat is null; unknown keys may
// repeat and may nest a known name such as wmType without counting as it.
TEST(PickThumbWmJson, ValidityTable) {
  struct Case {
    std::string what;
    std::string json;
    bool valid;
  };
  // The numeric rows sit on the borders: colour 4294967295 passes and 4294967296 fails; int32
  // −2147483648 passes and 2147483648 fails. Integers are judged by their spelling, so 1.0 and 1e0
  // fail although both equal 1, whereas a float key accepts a plain 30.
  const std::vector<Case> cases = {
      {"the four number keys absent",
       without(thumb_json(), {"wmThumbGridShortSideFrac", "wmThumbTiledShortSideFrac", "wmThumbGridUnitCap",
                              "wmThumbTiledUnitCap"}),
       true},
      {"both texts absent", without(thumb_json(), {"wmText", "wmImagePath"}), true},
      {"text null", with_value(thumb_json(), "wmText", "null"), true},
      {"number keys null", with_value(thumb_json(), "wmThumbTiledUnitCap", "null"), true},
      {"number key written as an integer", with_value(thumb_json(), "wmThumbGridUnitCap", "30"), true},
      {"unknown keys, repeated and nested, are skipped", thumb_json(R"(,"x":{"wmType":[1,{"y":2}]},"x":[])"), true},
      {"colour at its top", with_value(thumb_json(), "wmTextColor", "4294967295"), true},
      {"integer at the bottom of int32", with_value(thumb_json(), "wmGridIndex", "-2147483648"), true},
      {"enabled missing", without(thumb_json(), {"enabled"}), false},
      {"wmTextColor missing", without(thumb_json(), {"wmTextColor"}), false},
      {"wmOpacity missing", without(thumb_json(), {"wmOpacity"}), false},
      {"wmType repeated", thumb_json(R"(,"wmType":1)"), false},
      {"wmText repeated even as null", thumb_json(R"(,"wmText":null)"), false},
      {"colour negative", with_value(thumb_json(), "wmTextColor", "-1"), false},
      {"colour with a fraction", with_value(thumb_json(), "wmTextColor", "1.5"), false},
      {"colour beyond 32 bits", with_value(thumb_json(), "wmTextColor", "4294967296"), false},
      {"integer written with a fraction of zero", with_value(thumb_json(), "wmType", "1.0"), false},
      {"integer written with an exponent", with_value(thumb_json(), "wmLayout", "1e0"), false},
      {"integer above int32", with_value(thumb_json(), "wmOpacity", "2147483648"), false},
      {"integer far beyond int64", with_value(thumb_json(), "wmOpacity", "99999999999999999999"), false},
      {"enabled as a number", with_value(thumb_json(), "enabled", "1"), false},
      {"enabled as a string", with_value(thumb_json(), "enabled", "\"true\""), false},
      {"enabled null", with_value(thumb_json(), "enabled", "null"), false},
      {"integer null", with_value(thumb_json(), "wmType", "null"), false},
      {"integer as an array", with_value(thumb_json(), "wmType", "[1]"), false},
      {"text as a number", with_value(thumb_json(), "wmText", "5"), false},
      {"number key as a string", with_value(thumb_json(), "wmThumbGridShortSideFrac", "\"0.3\""), false},
      {"array one value short", R"([true,1,0,0,50,null,0,null,null,null,null])", false},
      {"array one value long", R"([true,1,0,0,50,null,0,null,null,null,null,null,null])", false},
      {"array with a wrongly typed value", R"([true,1,0,0,50,null,-1,null,null,null,null,null])", false},
      {"a bare number", "12", false},
      {"a bare string", R"("enabled")", false},
      {"trailing text", thumb_json() + " x", false},
      {"cut short", thumb_json().substr(0, 40), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const auto settings = parse_pick_thumb_wm_json(c.json);
    // The error is read only when there is no value; the explicit std::string gives both branches
    // of the conditional one type.
    EXPECT_EQ(settings.has_value(), c.valid) << c.what << ": " << c.json << " -> "
                                             << (settings ? std::string("valid") : settings.error());
  }
}

TEST(WmToolExportJson, TheAppsObjectReadsField) {
  const auto settings = parse_wm_tool_export_json(tool_json());
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->mark.wm_type, 1);
  // The 2 in the JSON must stay equal to kToolLayoutFree, as the apps write the bare number.
  EXPECT_EQ(settings->mark.wm_layout, kToolLayoutFree);
  EXPECT_EQ(settings->mark.wm_grid_index, 8);
  EXPECT_EQ(settings->mark.wm_opacity, 80);
  // An empty string stays an empty string and does not turn into a missing value.
  EXPECT_EQ(settings->mark.wm_text, "");
  EXPECT_EQ(settings->mark.wm_text_color, 4278190335u);
  EXPECT_EQ(settings->mark.wm_image_path, "/tmp/logo.png");
  EXPECT_EQ(settings->font_size_logical, 40);
  EXPECT_EQ(settings->image_scale_percent, 150);
  EXPECT_EQ(settings->angle_deg, -30.0f);
  EXPECT_EQ(settings->custom_norm_x, 0.25f);
  EXPECT_EQ(settings->custom_norm_y, 0.75f);
  EXPECT_EQ(settings->jpg_quality, 100);

  // This array has thirteen values and no enabled flag. Positions 1.5 and −1 lie outside 0 to 1
  // and are still read unchanged, so any limiting is left to the code that uses them.
  const auto array = parse_wm_tool_export_json(R"([0, 1, 0, 100, "水印", 0, null, 5, 1000, 45, 1.5, -1, 10])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->mark.wm_text, "水印");
  EXPECT_EQ(array->angle_deg, 45.0f);
  EXPECT_EQ(array->custom_norm_y, -1.0f);
  EXPECT_EQ(array->jpg_quality, 10);
}

TEST(WmToolExportJson, ValidityTableWithTheFaultNamed) {
  // The fault is a fragment searched for in the error, so the rest of the wording may change
  // without breaking the table.
  struct Case {
    std::string what;
    std::string json;
    std::string fault;  // empty: valid; else a word of the reader's description
  };
  // jpgQuality has a range of its own: 0 and 255 pass, −1 and 300 fail. For a missing, mistyped or
  // out-of-range value the error must name the key; for an array of the wrong length it must give
  // the expected count, 13.
  const std::vector<Case> cases = {
      {"both texts absent", without(tool_json(), {"wmText", "wmImagePath"}), ""},
      {"image path null", with_value(tool_json(), "wmImagePath", "null"), ""},
      {"angle as an integer", with_value(tool_json(), "angleDeg", "45"), ""},
      {"quality at its top", with_value(tool_json(), "jpgQuality", "255"), ""},
      {"quality 0", with_value(tool_json(), "jpgQuality", "0"), ""},
      {"unknown key repeated", tool_json(R"(,"note":1,"note":"x")"), ""},
      {"quality missing", without(tool_json(), {"jpgQuality"}), "jpgQuality"},
      {"quality 300", with_value(tool_json(), "jpgQuality", "300"), "jpgQuality"},
      {"quality negative", with_value(tool_json(), "jpgQuality", "-1"), "jpgQuality"},
      {"angle missing", without(tool_json(), {"angleDeg"}), "angleDeg"},
      {"angle null", with_value(tool_json(), "angleDeg", "null"), "angleDeg"},
      {"position as a string", with_value(tool_json(), "customNormX", "\"0.5\""), "customNormX"},
      {"font size with a fraction", with_value(tool_json(), "fontSizeLogical", "40.5"), "fontSizeLogical"},
      {"scale missing", without(tool_json(), {"imageScalePercent"}), "imageScalePercent"},
      {"type repeated", tool_json(R"(,"wmType":0)"), "duplicate"},
      {"colour beyond 32 bits", with_value(tool_json(), "wmTextColor", "4294967296"), "wmTextColor"},
      {"array of twelve", R"([0,1,0,100,"a",0,null,5,100,0,0.5,0.5])", "13"},
      {"not JSON", "{wmType:0}", "parse"},
  };
  for (const Case& c : cases) {
    const auto settings = parse_wm_tool_export_json(c.json);
    if (c.fault.empty()) {
      // gtest evaluates the streamed message only if the check fails, so error() is not called on
      // a valid result.
      EXPECT_TRUE(settings) << c.what << ": " << c.json << " -> " << settings.error();
      continue;
    }
    // ASSERT ends the whole test, not just this row, because the next line needs an error to look
    // into.
    ASSERT_FALSE(settings) << c.what << ": " << c.json;
    EXPECT_NE(settings.error().find(c.fault), std::string::npos) << c.what << ": " << settings.error();
  }
}

}  // namespace
}  // namespace engine
