// The written file as other programs read it: psd-tools for its structure and pixels, ImageMagick for its
// layer list and composite (scripts/setup.sh installs both, so a missing reader fails).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ogp_psd_write/writer.h"
#include "support/outside_command.h"

namespace ogp_psd {
namespace {

using engine::testing::run_outside_command;
using PsdBytes = std::vector<uint8_t>;

// Fills the pixels with a pattern that depends on the seed and the pixel index, so swapped
// channels, shifted rows or mixed-up layers show as wrong values. Red and green may wrap modulo
// 256. Every third pixel, starting with the first, is half transparent (128). A zero width or
// height gives an empty rgba, as the group records need.
PsdLayerInput filled_layer(std::string name, int32_t left, int32_t top, uint32_t width, uint32_t height,
                           uint8_t seed) {
  PsdLayerInput layer;
  layer.name = std::move(name);
  layer.left = left;
  layer.top = top;
  layer.width = width;
  layer.height = height;
  for (uint32_t i = 0; i < width * height; ++i) {
    layer.rgba.insert(layer.rgba.end(), {static_cast<uint8_t>(seed + i * 17), static_cast<uint8_t>(seed * 3 + i),
                                         static_cast<uint8_t>(200 - i * 5), static_cast<uint8_t>(i % 3 == 0 ? 128 : 255)});
  }
  return layer;
}

// The right and bottom of the bbox are exclusive: a 3 × 2 layer at (1, 1) gives [1, 1, 4, 3]. A
// layer without a mask is written as null, so the key is present either way.
nlohmann::ordered_json pixel_layer_json(const PsdLayerInput& layer) {
  nlohmann::ordered_json j;
  j["name"] = layer.name;
  j["visible"] = layer.visible;
  j["group"] = false;
  j["bbox"] = {layer.left, layer.top, layer.left + static_cast<int32_t>(layer.width),
               layer.top + static_cast<int32_t>(layer.height)};
  j["rgba"] = layer.rgba;
  j["mask"] = layer.user_mask ? nlohmann::ordered_json(*layer.user_mask) : nlohmann::ordered_json(nullptr);
  return j;
}

struct OutsideFixture {
  std::vector<PsdLayerInput> layers;
  PsdBytes composite;
  nlohmann::ordered_json expected;
};

// A base layer and a group of a hidden masked layer and a visible one, with Chinese names.
OutsideFixture grouped_document() {
  OutsideFixture f;
  // The base is made fully opaque, unlike the other pixel layers, which keep their 128 alphas.
  PsdLayerInput base = filled_layer("底图", 0, 0, 6, 4, 10);
  for (size_t i = 3; i < base.rgba.size(); i += 4) base.rgba[i] = 255;
  // PSD lists layers from the bottom up, so the divider that ends the group comes before its
  // members and the folder record, which carries the group's name, comes after them.
  PsdLayerInput divider = filled_layer("</Layer group>", 0, 0, 0, 0, 0);
  divider.section = kPsdSectionDivider;
  PsdLayerInput hidden = filled_layer("隐藏的脸", 1, 1, 3, 2, 40);
  hidden.visible = false;
  // One mask byte per pixel of the 3 × 2 layer, with values between 0 and 255 so that partial
  // coverage is tested too.
  hidden.user_mask = PsdBytes{0, 64, 255, 255, 128, 0};
  PsdLayerInput smile = filled_layer("笑脸", 2, 0, 2, 3, 90);
  PsdLayerInput folder = filled_layer("人物组", 0, 0, 0, 0, 0);
  folder.section = kPsdSectionFolder;
  f.layers = {base, divider, hidden, smile, folder};
  // The composite is a pattern of its own and not a blend of the layers, so a reader that
  // flattened the layers itself would give other pixels.
  for (uint32_t i = 0; i < 6 * 4; ++i) f.composite.insert(f.composite.end(), {static_cast<uint8_t>(i * 9), 77, static_cast<uint8_t>(255 - i)});
  nlohmann::ordered_json group;
  group["name"] = "人物组";
  group["visible"] = true;
  group["group"] = true;
  // The braces give a JSON array because the items are objects; the library would build an object
  // from a list of pairs that begin with a string.
  group["children"] = {pixel_layer_json(hidden), pixel_layer_json(smile)};
  f.expected["size"] = {6, 4};
  f.expected["layers"] = {pixel_layer_json(base), group};
  f.expected["composite"] = f.composite;
  return f;
}

class PsdOutsideReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("ogp_psd_outside_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    const OutsideFixture f = grouped_document();
    auto psd = build_layered_psd(6, 4, f.layers, f.composite);
    // A fatal failure in SetUp makes gtest skip the test body, so no reader is started on a file
    // that was not written.
    ASSERT_TRUE(psd.has_value()) << psd.error();
    psd_path_ = (dir_ / "group.psd").string();
    // The stream is a temporary: it is flushed and closed at the end of the statement, before a
    // reader opens the file.
    std::ofstream(psd_path_, std::ios::binary).write(reinterpret_cast<const char*>(psd->data()),
                                                    static_cast<std::streamsize>(psd->size()));
    expected_path_ = (dir_ / "expected.json").string();
    std::ofstream(expected_path_) << f.expected.dump();
    composite_ = f.composite;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string psd_path_;
  std::string expected_path_;
  // Kept for the test body, since the fixture data in SetUp is local.
  PsdBytes composite_;
};

TEST_F(PsdOutsideReaders, PsdToolsSeesTheGroupNamesVisibilityMaskAndPixels) {
  // The macro has to expand to a string literal, as it is joined to its neighbours at compile
  // time. Error output goes into the captured text so that a failure message shows it.
  const auto check = run_outside_command("/usr/bin/python3 " VEXILO_PSD_OUTSIDE_CHECK " '" + psd_path_ + "' '" +
                                         expected_path_ + "' 2>&1");
  EXPECT_EQ(check.exit_code, 0) << check.output;
}

TEST_F(PsdOutsideReaders, ImageMagickListsTheLayersAndRendersTheComposite) {
  const auto listing = run_outside_command("identify '" + psd_path_ + "' 2>&1");
  ASSERT_EQ(listing.exit_code, 0) << listing.output;
  // The composite and at least the three pixel layers (readers differ on the empty group records).
  EXPECT_GE(std::count(listing.output.begin(), listing.output.end(), '\n'), 4) << listing.output;
  // Scene [0] is the merged image, written as raw RGB: 6 × 4 × 3 = 72 bytes. Error output is
  // dropped here, because a warning mixed into the pixels would break the comparison.
  const auto composite = run_outside_command("convert '" + psd_path_ + "[0]' -depth 8 rgb:- 2>/dev/null");
  ASSERT_EQ(composite.exit_code, 0);
  const std::string& rgb = composite.output;
  EXPECT_EQ(PsdBytes(rgb.begin(), rgb.end()), composite_);
}

}  // namespace
}  // namespace ogp_psd
