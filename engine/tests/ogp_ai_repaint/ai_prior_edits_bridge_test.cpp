// Earlier AI repaint patches put back onto a preview buffer through the bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "image/png_encode.h"
#include "live_portrait/packed_rgba.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::FunctionId;
using bridge::OgpAiInpaintPriorEdit;

// PNG keeps the value exact, so a test can recognise which patch reached a pixel by its number.
std::vector<uint8_t> solid_png(uint32_t width, uint32_t height, uint8_t value) {
  auto png = encode_png(to_decoded_image(engine::testing::solid_rgb8(width, height, value, value, value)));
  EXPECT_TRUE(png.has_value());
  return png.value_or(std::vector<uint8_t>{});
}

// A 1 × 1 selection over a whole 1 × 1 crop: no feather, the patch pixel copied as it is.
OgpAiInpaintPriorEdit edit_at(std::string path, double x, double y) {
  OgpAiInpaintPriorEdit edit;
  // The path is taken by value and moved in; an empty one is allowed and stands for an edit
  // without a patch file.
  edit.patch_path = std::move(path);
  auto& c = edit.crop_context;
  // Crop and selection are the same single pixel. Half of a side of 1 rounds down to a feather of
  // 0, so the weight is full and the result equals the patch value.
  c.crop_left = c.selection_left = x;
  c.crop_top = c.selection_top = y;
  c.crop_width = c.crop_height = c.selection_width = c.selection_height = 1;
  return edit;
}

uint8_t packed_red(const std::vector<uint8_t>& packed, uint32_t width, uint32_t x, uint32_t y) {
  // The pixels follow an 8-byte header, four bytes each. The checked access throws on a short
  // buffer, so a wrong size ends the test instead of reading past the end.
  return packed.at(8 + (size_t{y} * width + x) * 4);
}

// Runs the edits through the bridge on a flat 4 × 4 preview of value 10, so a pixel that differs
// from 10 was touched by a patch. Patch files live in a temporary folder owned by the fixture.
class AiPriorEditsBridge : public ::testing::Test {
 protected:
  // The recording port has to be in place before a call, because replies are collected through it.
  void SetUp() override { engine::testing::RecordingPort::instance().install(); }

  // Returns the raw reply, status byte included, so that failing calls can be examined too. Width
  // and height are the target size, while the source stays 4 × 4.
  static engine::testing::Bytes apply(const std::vector<OgpAiInpaintPriorEdit>& edits, uint32_t width = 4,
                                      uint32_t height = 4) {
    return engine::testing::call(FunctionId::optimal_group_photo_apply_prior_ai_edits_on_packed,
                                 pack_rgba(engine::testing::solid_rgb8(4, 4, 10, 10, 10)), edits, width, height);
  }

  engine::testing::TempFolder folder_;
};

TEST_F(AiPriorEditsBridge, AMissingPatchIsSkippedWithOneWarningAndTheOthersApply) {
  // The capture starts before the call so that the warning falls within its lifetime.
  const engine::testing::LogCapture log;
  const std::string first = folder_.write("first.png", solid_png(1, 1, 100));
  const std::string third = folder_.write("third.png", solid_png(1, 1, 200));
  const std::string missing = (folder_.path() / "gone.png").string();
  // The two unusable edits stand between two good ones, which shows that skipping does not end the
  // loop.
  const auto packed = engine::testing::result_of<std::vector<uint8_t>>(
      apply({edit_at(first, 0, 0), edit_at(missing, 1, 0), edit_at("", 2, 0), edit_at(third, 3, 0)}));
  EXPECT_EQ(packed_red(packed, 4, 0, 0), 100);
  EXPECT_EQ(packed_red(packed, 4, 1, 0), 10);
  EXPECT_EQ(packed_red(packed, 4, 2, 0), 10);
  EXPECT_EQ(packed_red(packed, 4, 3, 0), 200);
  EXPECT_EQ(packed_red(packed, 4, 0, 1), 10);
  // Two edits are skipped but one line is logged: the missing file is reported with its path, and
  // the empty path passes silently.
  EXPECT_EQ(log.lines_containing("OGP AI 重绘 patch 缺失，已跳过: ").size(), 1u);
  EXPECT_TRUE(engine::testing::contains(log, missing));
}

TEST_F(AiPriorEditsBridge, LaterPatchesLieOverEarlierOnes) {
  const std::string dark = folder_.write("dark.png", solid_png(1, 1, 40));
  const std::string light = folder_.write("light.png", solid_png(1, 1, 240));
  const auto packed =
      engine::testing::result_of<std::vector<uint8_t>>(apply({edit_at(dark, 2, 2), edit_at(light, 2, 2)}));
  // The edits are applied in list order at full weight, so the last one on a pixel replaces the
  // earlier value.
  EXPECT_EQ(packed_red(packed, 4, 2, 2), 240);
}

TEST_F(AiPriorEditsBridge, TheImageIsBroughtToTheTargetSizeFirst) {
  // The context is measured in the target's pixels: (5, 3) exists only after the resize to 8 × 6.
  const std::string patch = folder_.write("patch.png", solid_png(1, 1, 99));
  const auto packed = engine::testing::result_of<std::vector<uint8_t>>(apply({edit_at(patch, 5, 3)}, 8, 6));
  // The reply has the target's size, not the source's: an 8-byte header and 8 × 6 pixels of four
  // bytes.
  ASSERT_EQ(packed.size(), 8u + 8 * 6 * 4);
  EXPECT_EQ(packed_red(packed, 8, 5, 3), 99);
  // The neighbour keeps 10, since resizing a flat image leaves it flat and the patch covers one
  // pixel.
  EXPECT_EQ(packed_red(packed, 8, 4, 3), 10);
  // A target side of 0 counts as 1.
  const auto one = engine::testing::result_of<std::vector<uint8_t>>(apply({}, 0, 0));
  // With no edits the resize still happens, leaving a single pixel after the header.
  EXPECT_EQ(one.size(), 8u + 4);
}

// A path that does not exist is skipped, but one that exists and then fails to be read or decoded
// is an error of the whole call.
TEST_F(AiPriorEditsBridge, APatchThatCannotBeReadOrDecodedStopsTheCall) {
  // A folder exists but cannot be read as a file.
  const std::filesystem::path folder = folder_.path() / "patch_folder";
  std::filesystem::create_directories(folder);
  const auto unreadable = apply({edit_at(folder.string(), 0, 0)});
  // A first byte of 1 marks a failed call, and the text that follows names the step that failed.
  EXPECT_EQ(unreadable.at(0), 1);
  EXPECT_TRUE(engine::testing::text_of(unreadable).starts_with("read patch " + folder.string()))
      << engine::testing::text_of(unreadable);
  // The file starts with JPEG marker bytes but holds no picture, so reading succeeds and the
  // failure falls on decoding.
  const std::string garbage = folder_.write("garbage.jpg", std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 1});
  const auto undecodable = apply({edit_at(garbage, 0, 0)});
  EXPECT_EQ(undecodable.at(0), 1);
  EXPECT_TRUE(engine::testing::text_of(undecodable).starts_with("decode patch jpeg"))
      << engine::testing::text_of(undecodable);
}

}  // namespace
}  // namespace engine
