// RAW development on generated DNG files: the JPEG working copy and the fitted linear floats.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "image/raw/raw_develop.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using testing::DngRawKind;
using testing::DngSpec;
using testing::file_bytes;
using testing::jpeg_size;
using testing::JpegSize;
using testing::ScratchDir;

// The framework builds a new fixture object for each test, so each starts with its own scratch
// folder. The tests that count directory entries depend on that.
class RawDevelopTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

TEST_F(RawDevelopTest, WritesTheFullSizeJpegAndAnswersItsSize) {
  for (DngRawKind kind : {DngRawKind::cfa_rggb, DngRawKind::linear_rgb}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // The upper-case extension shows that the RAW check ignores case. Both kinds use the same two
    // paths, so the second pass also overwrites the output of the first.
    const std::string raw = dir_.dng("shot.DNG", DngSpec{.width = 64, .height = 48, .kind = kind});
    const std::string out = dir_.path("work/nested/shot.jpg");  // folders that do not exist yet
    const auto size = develop_raw_to_jpeg(raw, out, 90);
    ASSERT_TRUE(size) << size.error().text();
    EXPECT_EQ(*size, (bridge::ImageDimensions{64, 48}));
    EXPECT_EQ(jpeg_size(file_bytes(out)), (JpegSize{64, 48}));
  }
}

TEST_F(RawDevelopTest, QualityIsClampedToOneThroughHundred) {
  const std::string raw = dir_.dng("shot.dng", DngSpec{});
  // The check inside is an EXPECT because an ASSERT returns without a value, which a lambda that
  // returns the file's bytes cannot do.
  auto jpeg_at = [&](uint8_t quality) {
    const std::string out = dir_.path("q" + std::to_string(quality) + ".jpg");
    const auto size = develop_raw_to_jpeg(raw, out, quality);
    EXPECT_TRUE(size) << size.error().text();
    return file_bytes(out);
  };
  const auto q1 = jpeg_at(1);
  const auto q100 = jpeg_at(100);
  // Without this difference the comparisons below would also hold if the quality were ignored
  // altogether.
  EXPECT_NE(q1, q100);
  EXPECT_EQ(jpeg_at(0), q1);
  // 255 is the largest value the parameter can carry and 101 the first one above the range; both
  // have to give the same bytes as 100.
  EXPECT_EQ(jpeg_at(255), q100);
  EXPECT_EQ(jpeg_at(101), q100);
}

TEST_F(RawDevelopTest, ReplacesAnExistingFileAndLeavesNothingBesideIt) {
  const std::string raw = dir_.dng("shot.dng", DngSpec{});
  const std::string out = dir_.file("out.jpg", "old content");
  ASSERT_TRUE(develop_raw_to_jpeg(raw, out, 80));
  EXPECT_EQ(jpeg_size(file_bytes(out)), (JpegSize{64, 48}));
  // A temporary file left next to the output would raise this count. The empty braces stand for
  // the end iterator.
  const auto entries = std::distance(std::filesystem::directory_iterator(dir_.root()), {});
  EXPECT_EQ(entries, 2);  // shot.dng and out.jpg
}

TEST_F(RawDevelopTest, RefusesPathsWithoutARawExtensionWithoutOpeningThem) {
  // The last name is the extension's letters without a dot, which does not count as an extension.
  for (const char* name : {"photo.tif", "photo.jpg", "dng"}) {
    const std::string path = dir_.path(name);  // does not exist: opening it would fail differently
    const auto result = develop_raw_to_jpeg(path, dir_.path("out.jpg"), 90);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "非相机 RAW 路径: " + path);
  }
}

TEST_F(RawDevelopTest, OutputFailuresNameTheFolderOrTheFile) {
  const std::string raw = dir_.dng("shot.dng", DngSpec{});
  // A plain file in the place of a parent folder makes creating the folder fail, whatever rights
  // the test runs with. The message names the folder that could not be made, not the output file.
  const std::string blocker = dir_.file("blocker", "a file where a folder should be");
  const auto no_folder = develop_raw_to_jpeg(raw, blocker + "/sub/out.jpg", 90);
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().text(), "创建工作 JPG 目录失败 " + blocker + "/sub: Not a directory");

  // Here the parent folder exists and the output path itself is a directory, so the failure
  // belongs to writing the file and the message names the full path.
  const std::string folder = dir_.path("a_folder");
  std::filesystem::create_directory(folder);
  const auto onto_folder = develop_raw_to_jpeg(raw, folder, 90);
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(onto_folder.error().text(), "写入工作 JPG 失败 " + folder + ": Is a directory");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // The three entries are shot.dng, blocker and a_folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.root()), {}), 3);  // no partial file left
}

TEST_F(RawDevelopTest, AMonochromeRawIsNoRgbDevelopment) {
  // One colour channel cannot fill RGB pixels. Both developments refuse it with the same text, and
  // the JPEG one does so without leaving an output file.
  const std::string raw = dir_.dng("mono.dng", DngSpec{.kind = DngRawKind::monochrome});
  const auto jpeg = develop_raw_to_jpeg(raw, dir_.path("mono.jpg"), 90);
  ASSERT_FALSE(jpeg);
  EXPECT_EQ(jpeg.error().text(), "RAW 显影输出非 RGB（colors=1）");
  EXPECT_FALSE(std::filesystem::exists(dir_.path("mono.jpg")));
  const auto linear = develop_raw_linear_f32(raw, 0, 0);
  ASSERT_FALSE(linear);
  EXPECT_EQ(linear.error().text(), "RAW 显影输出非 RGB（colors=1）");
}

TEST_F(RawDevelopTest, CutShortRawDataFailsToUnpack) {
  const std::vector<uint8_t> dng = testing::dng_bytes(DngSpec{.width = 600, .height = 400});
  // The first half keeps the start of the file but not all of its pixel data. The expected error
  // is therefore the one for unpacking, and it is the same for both developments.
  const std::string raw = dir_.file("cut.dng", std::string(dng.begin(), dng.begin() + std::ssize(dng) / 2));
  const auto jpeg = develop_raw_to_jpeg(raw, dir_.path("cut.jpg"), 90);
  ASSERT_FALSE(jpeg);
  EXPECT_EQ(jpeg.error().text(), "RAW 解压失败 " + raw + ": 文件无法读取（为空、不完整或不是相机 RAW 文件）（libraw error: IoError）");
  const auto linear = develop_raw_linear_f32(raw, 100, 100);
  ASSERT_FALSE(linear);
  EXPECT_EQ(linear.error().text(), "RAW 解压失败 " + raw + ": 文件无法读取（为空、不完整或不是相机 RAW 文件）（libraw error: IoError）");
}

// Odd sides make the rounding visible: half of 601 × 401 is 301 × 201, rounded up. A bound of 0
// leaves that side free.
TEST_F(RawDevelopTest, LinearDevelopmentFitsTheBoundsAndNeverEnlarges) {
  const std::string raw = dir_.dng("odd.dng", DngSpec{.width = 601, .height = 401});
  struct Case {
    uint32_t max_width, max_height, width, height;
  };
  // In the fourth case the half-size image of 301 × 201 is scaled by 100/301, and 201 × 100/301 =
  // 66.8 gives 67. In the last, 302 is one more than half size offers, so starting from the half
  // would mean enlarging; 401 × 302/601 = 201.5 gives 202.
  for (const Case& c : {
           Case{0, 0, 601, 401},        // full size
           Case{5000, 5000, 601, 401},  // never enlarged
           Case{301, 301, 301, 201},    // half size (rounded up) is the answer itself
           Case{100, 100, 100, 67},     // half size, then fitted
           Case{302, 0, 302, 202},      // beyond half size: full size, then fitted (201.5 rounds up)
       }) {
    SCOPED_TRACE(::testing::Message() << c.max_width << "x" << c.max_height);
    const auto linear = develop_raw_linear_f32(raw, c.max_width, c.max_height);
    ASSERT_TRUE(linear) << linear.error().text();
    EXPECT_EQ(linear->width, c.width);
    EXPECT_EQ(linear->height, c.height);
    // Three floats per pixel with no padding between rows. The cast comes first so that the
    // product is computed in size_t.
    ASSERT_EQ(linear->data.size(), size_t{c.width} * c.height * 3);
    EXPECT_TRUE(std::ranges::all_of(linear->data, [](float v) { return v >= 0.0f && v <= 1.0f; }));
  }
}

// The scene's red grows to the right and its blue downwards; the development keeps that order.
TEST_F(RawDevelopTest, LinearDevelopmentKeepsTheSceneOrientedAndInItsChannels) {
  const std::string raw = dir_.dng("scene.dng", DngSpec{.width = 200, .height = 100});
  const auto linear = develop_raw_linear_f32(raw, 0, 0);
  ASSERT_TRUE(linear) << linear.error().text();
  // Pixels lie row by row with their channels side by side: red is c = 0 and blue c = 2.
  auto at = [&](uint32_t x, uint32_t y, int c) { return linear->data[(size_t{y} * linear->width + x) * 3 + c]; };
  // Each of these two lines varies one coordinate and holds the other, so a mirrored, turned or
  // channel-swapped result breaks the order. The samples stay 10 pixels away from the borders.
  EXPECT_LT(at(10, 50, 0), at(190, 50, 0));
  EXPECT_LT(at(100, 10, 2), at(100, 90, 2));
  // This one compares across channels: blue halfway down the picture has to stay below red near
  // the right edge.
  EXPECT_LT(at(10, 50, 2), at(190, 50, 0));
}

}  // namespace
}  // namespace engine
