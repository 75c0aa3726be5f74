/*
 * Drives the matting jobs from file to result: previews with their cache, exports with name check,
 * crop, print resolution and memory budget, and compositing from a ready RGBA buffer. Previews
 * come back as an eight-byte header, width then height in little-endian order, followed by RGBA
 * rows, hence the 8 + in the pixel offsets. Exports are judged by reading the written file with
 * another decoder. Whether the model ran is read from the log, so each capture has to open after
 * the calls that should not count.
 */
#include "portrait_matting/matting_jobs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "image/jpeg/jpeg_encode.h"
#include "portrait_matting/matting_test_support.h"
#include "portrait_matting/portrait_matting_bridge_functions.h"
#include "support/log_capture.h"
#include "support/other_decoder.h"

namespace engine {
namespace {

using bridge::MattingBackground;
using testing::DrawnShape;

// Covers x 100 … 219 and y 50 … 249, which leaves a dark margin on all sides of the default 320 ×
// 300 photo.
constexpr DrawnShape kExportPerson{100, 50, 120, 200};

MattingBackground solid(uint8_t r, uint8_t g, uint8_t b) {
  MattingBackground bg;
  bg.r = r, bg.g = g, bg.b = b;
  return bg;
}

// Little-endian: 2000 arrives as D0 07 00 00, that is 208 + 7 × 256. The top byte is widened to
// unsigned before its shift, because 128 or more shifted by 24 does not fit an int.
uint32_t preview_width(const std::vector<uint8_t>& bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
uint32_t preview_height(const std::vector<uint8_t>& bytes) {
  return bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
}

class MattingJobsTest : public testing::ModelRuntimeTest {
 protected:
  std::string photo(const std::string& name, uint32_t width = 320, uint32_t height = 300) const {
    return testing::write_png_photo(folder_.path() / name, testing::shape_photo(width, height, kExportPerson));
  }
  std::string jpeg_photo(const std::string& name, uint32_t width, uint32_t height) const {
    // The shape scales with the photo, half of each side and centred, so it stays inside at any
    // size.
    const auto jpeg = encode_jpeg_turbo(testing::shape_photo(width, height, {width / 4, height / 4, width / 2, height / 2}),
                                        0, 90);
    const auto path = folder_.path() / name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(jpeg->data(), 1, jpeg->size(), file);
    std::fclose(file);
    return path.string();
  }
  std::string out(const std::string& name) const { return (folder_.path() / name).string(); }

  // gtest builds a new fixture object for each test, so files of one test are not seen by another.
  testing::TempFolder folder_;
};

TEST_F(MattingJobsTest, ASecondPreviewWithAnotherEdgeHitsTheCacheAndRunsNoModel) {
  testing::load_matting_model();
  const std::string path = photo("cached.png");
  const auto first = matting_preview({path, 2000, {}, 0.0f});
  ASSERT_TRUE(first) << first.error().text();
  // Opened after the first preview, whose inference line would otherwise break the checks below.
  testing::LogCapture log;
  const auto second = matting_preview({path, 2000, {}, 1.0f});
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_TRUE(testing::contains(log, "[PortraitMatting] preview 缓存命中 path=" + path + " max_dim=2000"));
  EXPECT_FALSE(testing::contains(log, "infer ONNX run"));
  // A different result without a model run means erosion is applied after the cache lookup, to the
  // stored matte.
  EXPECT_NE(*first, *second) << "the larger edge value erodes the alpha";
  // Another size limit misses and replaces the entry.
  ASSERT_TRUE(matting_preview({path, 100, {}, 0.0f}));
  EXPECT_TRUE(testing::contains(log, "infer ONNX run"));
  // Repeats the call before it and must hit the new entry, so the capture holds a single inference
  // line for both.
  const auto smaller = matting_preview({path, 100, {}, 0.0f});
  EXPECT_EQ(preview_width(*smaller), 100u);
  EXPECT_EQ(log.lines_containing("infer ONNX run").size(), 1u);
}

TEST_F(MattingJobsTest, AfterTheReleaseTheCachedPhotoStillPreviewsAndAnotherFails) {
  testing::load_matting_model();
  const std::string kept = photo("kept.png");
  ASSERT_TRUE(matting_preview({kept, 2000, {}, std::nullopt}));
  EXPECT_EQ(release_portrait_matting(), "已释放人像抠图模型");
  // Uses another edge value than the first call, so it needs the stored matte and not just a
  // stored result.
  EXPECT_TRUE(matting_preview({kept, 2000, {}, 0.5f}));
  EXPECT_EQ(matting_preview({photo("other.png"), 2000, {}, 0.5f}).error().message, "人像抠图模型未加载");
}

TEST_F(MattingJobsTest, PreviewsAreMattedAtTheSizeLimit) {
  testing::load_matting_model();
  struct Case {
    uint32_t width, height, side, preview_width, preview_height;
  };
  // The longer side is brought down to the limit and the other truncated: 1000 × 2000 / 3000 =
  // 666.7 becomes 666. A photo below the limit is not enlarged.
  const Case cases[] = {{4000, 3000, 2000, 2000, 1500}, {1000, 3000, 2000, 666, 2000}, {300, 200, 2000, 300, 200}};
  for (const Case& c : cases) {
    const std::string path = jpeg_photo(fmt::format("{}x{}.jpg", c.width, c.height), c.width, c.height);
    const auto preview = matting_preview({path, c.side, {}, std::nullopt});
    ASSERT_TRUE(preview) << preview.error().text();
    EXPECT_EQ(preview_width(*preview), c.preview_width);
    EXPECT_EQ(preview_height(*preview), c.preview_height);
    EXPECT_EQ(preview->size(), 8 + size_t{c.preview_width} * c.preview_height * 4);
  }
}

TEST_F(MattingJobsTest, TheOutputNameFollowsTheBackgroundAndIsCheckedBeforeWriting) {
  testing::load_matting_model();
  const std::string path = photo("export.png");
  const MattingMemory memory = testing::ample_memory();
  const CompositionParams blue{solid(0, 0, 255), {}, {}};
  // An extension in capitals is accepted as JPEG.
  EXPECT_EQ(*matting_export({path, out("a.JPEG"), 98, std::nullopt, blue, std::nullopt}, memory), "Portrait matting completed");
  EXPECT_EQ(matting_export({path, out("a.png"), 98, std::nullopt, blue, std::nullopt}, memory).error().message,
            "带背景时请使用 .jpg 扩展名");
  EXPECT_FALSE(std::filesystem::exists(out("a.png")));
  EXPECT_EQ(matting_export({path, out("b.jpg"), 98, std::nullopt, {}, std::nullopt}, memory).error().message,
            "无背景时请使用 .png 扩展名");
  EXPECT_FALSE(std::filesystem::exists(out("b.jpg")));
  // A name without an extension passes when there is no background, and the file is written as PNG
  // with alpha.
  EXPECT_TRUE(matting_export({path, out("plain"), 98, std::nullopt, {}, std::nullopt}, memory));
  EXPECT_EQ(testing::pillow_summary(out("plain")), "PNG RGBA 320 300 0 0");
}

TEST_F(MattingJobsTest, APngExportIsTransparentOutsideTheShapeAndAJpegCropHasTheCropsSize) {
  testing::load_matting_model();
  const std::string path = photo("shape.png");
  const MattingMemory memory = testing::ample_memory();
  ASSERT_TRUE(matting_export({path, out("cut.png"), 98, std::nullopt, {}, std::nullopt}, memory));
  const auto png = testing::decode_with_other_decoder(out("cut.png"), testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->mode, "RGBA");
  // Every seventh pixel in both directions is enough to cross each region many times.
  for (uint32_t y = 0; y < 300; y += 7) {
    for (uint32_t x = 0; x < 320; x += 7) {
      const uint8_t alpha = png->rgba[(size_t{y} * 320 + x) * 4 + 3];
      // The 8 is added to x rather than subtracted from left, which keeps the unsigned arithmetic
      // from wrapping. Between this margin and the 3-pixel one inside lies a band left unchecked,
      // where alpha may take any value.
      const bool far_outside = x + 8 < kExportPerson.left || x > kExportPerson.left + kExportPerson.width + 8 || y + 8 < kExportPerson.top ||
                               y > kExportPerson.top + kExportPerson.height + 8;
      if (far_outside) {
        ASSERT_LE(alpha, 5) << x << "," << y;
      }
      // contains(x, y) comes first for a reason: once it holds, x is at least 100 and y at least
      // 50, so x − 3 and y − 3 cannot wrap.
      if (kExportPerson.contains(x, y) && kExportPerson.contains(x - 3, y - 3) && kExportPerson.contains(x + 3, y + 3)) {
        ASSERT_GE(alpha, 250) << x << "," << y;
      }
    }
  }
  // The crop is given as left, top, width and height, so the file must measure 150 × 90 whatever
  // the photo's size.
  const CompositionParams cropped{solid(255, 0, 0), {}, {10.0f, 20.0f, 150.0f, 90.0f}};
  ASSERT_TRUE(matting_export({path, out("crop.jpg"), 98, 0.5f, cropped, std::nullopt}, memory));
  EXPECT_EQ(testing::pillow_summary(out("crop.jpg")), "JPEG RGB 150 90 0 0");
}

// The print resolution asked for is the one the file states, in JPEG's JFIF density or PNG's pHYs chunk, as
// another reader sees it; none asked for, none stated.
TEST_F(MattingJobsTest, AnExportStatesThePrintResolutionItWasAskedFor) {
  testing::load_matting_model();
  const std::string path = photo("id.png");
  const MattingMemory memory = testing::ample_memory();
  const CompositionParams cropped{solid(255, 0, 0), {}, {10.0f, 20.0f, 150.0f, 90.0f}};
  const CompositionParams transparent{{}, {}, {}};
  struct Case {
    const char* name;
    CompositionParams params;
    std::optional<uint32_t> dpi;
    const char* summary;
  };
  // PNG counts pixels per metre, so 350 dpi is stored as about 13780 and reads back as roughly
  // 350.01; pillow_summary rounds it to the whole number expected here.
  const Case cases[] = {
      {"id.jpg", cropped, 300, "JPEG RGB 150 90 300 300"},
      {"id_350.jpg", cropped, 350, "JPEG RGB 150 90 350 350"},
      {"id.png", transparent, 350, "PNG RGBA 320 300 350 350"},
      {"plain.jpg", cropped, std::nullopt, "JPEG RGB 150 90 0 0"},
      {"plain.png", transparent, std::nullopt, "PNG RGBA 320 300 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The prefix keeps the exports apart from the source: without it the case id.png would write
    // over the photo that the later cases still read.
    const auto written = matting_export({path, out(std::string("out_") + c.name), 98, std::nullopt, c.params, c.dpi}, memory);
    ASSERT_TRUE(written) << written.error().text();
    EXPECT_EQ(testing::pillow_summary(out(std::string("out_") + c.name)), c.summary);
  }
}

TEST_F(MattingJobsTest, AnExportBeyondTheBudgetIsRefusedWithTheCodeWordAndWritesNothing) {
  testing::load_matting_model();
  const auto accepted = matting_export({photo("small.png", 400, 400), out("small_cut.png"), 98, std::nullopt, {}, std::nullopt},
                                       testing::fixed_memory(300 * testing::kMiB, 300 * testing::kMiB));
  ASSERT_TRUE(accepted) << accepted.error().text();  // 400 × 400 × 56 bytes fit the 128 MiB floor
  // 2600 × 1000 × 56 = 145600000 bytes, just over the 134217728 of the floor.
  const auto too_big = matting_export({photo("wide.png", 2600, 1000), out("wide_cut.png"), 98, std::nullopt, {}, std::nullopt},
                                      testing::fixed_memory(300 * testing::kMiB, 300 * testing::kMiB));
  ASSERT_FALSE(too_big);
  EXPECT_TRUE(too_big.error().message.starts_with("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: size=2600x1000"));
  EXPECT_FALSE(std::filesystem::exists(out("wide_cut.png")));
}

TEST_F(MattingJobsTest, CompositePreviewsCheckTheBufferAndAnEmptyOneIsEightBytes) {
  // With both sides 0 the result is the header alone, two zero sizes and no pixels.
  EXPECT_EQ(*composite_preview_from_rgba({}, 0, 0, {}), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(composite_preview_from_rgba(std::vector<uint8_t>(15), 2, 2, {}).error().message,
            "RGBA 长度不匹配: 期望 16 实际 15");
  // 2³¹ × 2³¹ × 4 is 2⁶⁴, which wraps to 0 in 64 bits and would match the empty buffer, so the
  // size itself must be refused before the lengths are compared.
  EXPECT_EQ(composite_preview_from_rgba({}, 0x80000000u, 0x80000000u, {}).error().message, "预览尺寸无效");
  const Rgba8Image cutout = testing::shape_cutout(40, 20, {15, 5, 10, 10});
  const auto scaled = composite_preview_from_rgba(cutout.pixels, 40, 20, {{}, {std::nullopt, std::nullopt, 2.0f}, {}});
  ASSERT_TRUE(scaled);
  // Doubled about the centre: the 10-pixel square now spans 10 … 29.
  EXPECT_EQ((*scaled)[8 + (size_t{10} * 40 + 11) * 4 + 3], 255);
  EXPECT_EQ((*scaled)[8 + (size_t{10} * 40 + 8) * 4 + 3], 0);
}

TEST_F(MattingJobsTest, ACompositeOnAColourMovesThePersonByItsShift) {
  const Rgba8Image cutout = testing::shape_cutout(60, 30, {10, 10, 10, 10});
  struct Case {
    bridge::SubjectPlacement placement;
    uint32_t person_x, person_y;  // inside the placed square
    uint32_t field_x, field_y;    // where the unplaced square was
  };
  // The square starts at 10 … 19 on both axes. A shift of 30 puts it at x 40 … 49; −5 and 8 put it
  // at x 5 … 14 and y 18 … 27. The first two rows expect the same picture, so an unset offset or
  // scale acts as 0 and 1.
  const Case cases[] = {{{30.0f, std::nullopt, std::nullopt}, 45, 15, 15, 15},
                        {{30.0f, 0.0f, 1.0f}, 45, 15, 15, 15},
                        {{-5.0f, 8.0f, std::nullopt}, 7, 22, 17, 11}};
  for (const Case& c : cases) {
    const auto composed = portrait_matting_composite_preview_from_rgba(cutout.pixels, 60, 30, solid(28, 143, 228),
                                                                       c.placement);
    ASSERT_TRUE(composed);
    auto rgb = [&](uint32_t x, uint32_t y) {
      const uint8_t* p = composed->data() + 8 + (size_t{y} * 60 + x) * 4;
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Printing offset_x relies on each case setting it; a case without one would need another
    // label.
    EXPECT_EQ(rgb(c.person_x, c.person_y), (std::array<int, 3>{200, 120, 40})) << *c.placement.offset_x;
    EXPECT_EQ(rgb(c.field_x, c.field_y), (std::array<int, 3>{28, 143, 228})) << *c.placement.offset_x;
  }
}

TEST_F(MattingJobsTest, APreviewThroughItsBridgeFunctionHandsFreedMemoryBack) {
  testing::load_matting_model();
  testing::LogCapture log;
  ASSERT_TRUE(portrait_matting_preview(photo("bridge.png"), 98, 2000, {}, std::nullopt));
  EXPECT_TRUE(testing::contains(log, "[PortraitMatting] preview 总耗时: "));
  EXPECT_TRUE(testing::contains(log, "已释放缓存内存"));
}

}  // namespace
}  // namespace engine
