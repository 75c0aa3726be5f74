/*
 * Runs the brush inpaint jobs from photo file to result with a contract model in place of the real
 * one. A test writes a photo into its temporary folder, loads the model under the id the job looks
 * up, and calls the job with strokes. The checks cover the order in which bad input is reported,
 * pixels outside the mask, the preview's byte layout and size, and the format of the written file.
 */
#include "inpaint/inpaint_bridge_functions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "inpaint/inpaint_service.h"
#include "inpaint/stroke_mask.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "super_resolution/sr_test_support.h"
#include "support/log_capture.h"
#include "support/other_decoder.h"
#include "vexilo_test_paths.h"

namespace engine {
namespace {

using bridge::InpaintStroke;

// Gives a test its own folder for photos and outputs. The model is not loaded during set-up,
// because the first test needs the error that comes before loading.
class InpaintJobsTest : public testing::ModelRuntimeTest {
 protected:
  // A failed assertion here ends this helper, not the calling test.
  static void load_lama() {
    const std::string path =
        (std::filesystem::path(vexilo::test_path("VEXILO_LAMA_MODELS_DIR")) / "lama/lama_fourier_fp32.onnx").string();
    const auto loaded = load_model_by_id("lama_inpaint", path, "lama/lama_fourier_fp32.onnx");
    ASSERT_TRUE(loaded) << loaded.error().text();
  }
  // PNG is lossless, so the job reads exactly the pixels a test compares with later. The name is
  // fixed, so a second call replaces the first photo.
  std::string png_photo(const Rgb8Image& image) const {
    const auto png = encode_png(to_decoded_image(copy_rgb8(image)));
    return testing::write_test_file(folder_.path() / "photo.png", *png);
  }
  std::string out(const std::string& name) const { return (folder_.path() / name).string(); }

  testing::TempFolder folder_;
};

TEST_F(InpaintJobsTest, ChecksStrokesThenModelThenPhotoThenMask) {
  // A single value forms no x, y pair: the list is not empty and passes the stroke check, yet it
  // marks no pixel. That lets the same strokes reach each later error in turn.
  const std::vector<InpaintStroke> no_pixel = {{{5}, 4, false}};
  EXPECT_EQ(inpaint_with_strokes("missing.png", {}, false).error().message, "未提供任何笔触，请先涂抹需要修复的区域");
  // The file does not exist either, so this message shows that the model is checked before the
  // photo.
  EXPECT_EQ(inpaint_with_strokes("missing.png", no_pixel, false).error().message, "涂抹消除模型未加载");
  load_lama();
  EXPECT_NE(inpaint_with_strokes("missing.png", no_pixel, false).error().message.find("missing.png"),
            std::string::npos);
  const std::string photo = png_photo(testing::varied_rgb8(30, 20));
  EXPECT_EQ(inpaint_with_strokes(photo, no_pixel, false).error().message, "蒙版为空，请先涂抹需要修复的区域");
  // A disc of radius 8 around x = -40 ends at x = -32, short of the photo.
  EXPECT_EQ(inpaint_with_strokes(photo, {{{-40, 5}, 8, false}}, false).error().message,
            "蒙版为空，请先涂抹需要修复的区域");
}

TEST_F(InpaintJobsTest, PixelsOutsideTheDilatedMaskComeOutBitForBit) {
  load_lama();
  const Rgb8Image photo = testing::varied_rgb8(300, 200);
  const std::vector<InpaintStroke> strokes = {{{150, 100, 180, 120}, 10, false}};
  const auto result = inpaint_with_strokes(png_photo(photo), strokes, false);
  ASSERT_TRUE(result) << result.error().text();
  // Rebuilds the mask the job should use; 3 is the dilation for a 300 × 200 photo.
  const auto dilated = dilate_square(build_stroke_mask(strokes, 300, 200), 300, 200, 3);
  size_t changed = 0;
  for (size_t i = 0; i < dilated.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) {
      if (dilated[i] == 0) {
        ASSERT_EQ(result->pixels[i * 3 + c], photo.pixels[i * 3 + c]) << "pixel " << i;
      } else {
        changed += result->pixels[i * 3 + c] != photo.pixels[i * 3 + c];
      }
    }
  }
  // Counts channel values, so one repainted pixel can add up to three.
  EXPECT_GT(changed, 1000u) << "the contract model paints the mask black";
}

TEST_F(InpaintJobsTest, APreviewOfALargePhotoWorksAt3000PixelsWithItsStrokesHalved) {
  load_lama();
  testing::LogCapture log;
  const auto jpeg = encode_jpeg_turbo(Rgb8Image{6000, 4000, std::vector<uint8_t>(6000 * 4000 * 3, 180)}, 0, 90);
  const std::string photo = testing::write_test_file(folder_.path() / "big.jpg", *jpeg);
  const auto preview = inpaint_preview(photo, {{{1000, 1000}, 100, false}});
  ASSERT_TRUE(preview) << preview.error().text();
  ASSERT_EQ(preview->size(), 8u + 3000 * 2000 * 4);
  // Width and height lead the reply as little-endian 32-bit numbers: 0x0BB8 = 3000 and 0x07D0 =
  // 2000. Four bytes per pixel follow.
  EXPECT_EQ(std::vector<uint8_t>(preview->begin(), preview->begin() + 8),
            (std::vector<uint8_t>{0xB8, 0x0B, 0, 0, 0xD0, 0x07, 0, 0}));
  auto pixel = [&](uint32_t x, uint32_t y) { return (*preview)[8 + (size_t{y} * 3000 + x) * 4]; };
  EXPECT_LT(pixel(500, 500), 60) << "the stroke's centre, halved";
  // The halved radius of 50 ends at row 550. With the radius left at 100 the stroke would reach
  // row 600 and cover this pixel.
  EXPECT_EQ(pixel(500, 570), 180) << "outside the halved radius and its dilation";
  EXPECT_EQ((*preview)[8 + 3], 255);
  EXPECT_TRUE(testing::contains(log, "预览/work 降采样: 6000x4000 -> 3000x2000"));
}

TEST_F(InpaintJobsTest, TheWrittenFileFollowsItsName) {
  load_lama();
  const std::string photo = png_photo(testing::varied_rgb8(64, 48));
  const std::vector<InpaintStroke> strokes = {{{20, 20}, 6, false}};
  // The extension is matched without regard to case, and a name without one gives JPEG.
  for (const auto& [name, format] : std::vector<std::pair<std::string, std::string>>{
           {"a.png", "PNG"}, {"b.JPG", "JPEG"}, {"c.jpeg", "JPEG"}, {"d", "JPEG"}}) {
    const auto written = inpaint_image(photo, strokes, out(name), 0);
    ASSERT_TRUE(written) << written.error().text();
    EXPECT_EQ(*written, "Inpaint completed");
    const auto seen = testing::decode_with_other_decoder(out(name));
    ASSERT_TRUE(seen) << name;
    EXPECT_EQ(seen->format, format) << name;
  }
  const auto refused = inpaint_image(photo, strokes, out("e.webp"), 98);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "不支持的输出图片格式: .webp，请使用 .jpg、.jpeg 或 .png");
  EXPECT_FALSE(std::filesystem::exists(out("e.webp")));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before comparing. The exact
  // list also exposes a leftover file under another name.
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.JPG", "c.jpeg", "d", "photo.png"})) << "no temporary left";
}

}  // namespace
}  // namespace engine
