// The JPEG written a run of rows at a time: its bytes against TurboJPEG's whole-image encode, and what it
// refuses.
#include "image/jpeg/jpeg_row_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "support/jpeg_test_images.h"

namespace engine {
namespace {

// A real photo of a person in real light (python3-skimage's sample).
Rgb8Image astronaut() {
  auto decoded = open_image("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
  EXPECT_TRUE(decoded.has_value()) << "python3-skimage";
  return decoded ? to_rgb8(std::move(*decoded)) : Rgb8Image{};
}

Rgb8Image region(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  Rgb8Image out{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* from = image.pixels.data() + (size_t{y + row} * image.width + x) * 3;
    std::copy(from, from + size_t{width} * 3, out.pixels.data() + size_t{row} * width * 3);
  }
  return out;
}

// The image through the encoder, its rows handed in runs of the given lengths over and over.
std::expected<std::vector<uint8_t>, EngineError> encoded_in_runs(const Rgb8Image& image, int quality,
                                                                const std::vector<uint32_t>& runs) {
  auto encoder = JpegRowEncoder::start(image.width, image.height, quality);
  if (!encoder) return std::unexpected(encoder.error());
  for (uint32_t row = 0, next = 0; row < image.height; next = (next + 1) % runs.size()) {
    const uint32_t count = std::min(runs[next], image.height - row);
    if (auto written = encoder->write_rows(image.pixels.data() + size_t{row} * image.width * 3, count); !written) {
      return std::unexpected(written.error());
    }
    row += count;
  }
  return encoder->finish();
}

TEST(JpegRowEncoder, RowsInAnyRunsGiveTurboJpegsBytesForTheWholeImage) {
  const Rgb8Image photo = astronaut();
  ASSERT_EQ(photo.width, 512u);
  struct Case {
    Rgb8Image image;
    std::string name;
  };
  // The whole photo, an odd region (partial MCUs right and below), a single row and a single pixel.
  const Case images[] = {{photo, "512x512"},
                         {region(photo, 101, 37, 333, 211), "333x211"},
                         {region(photo, 0, 200, 512, 1), "512x1"},
                         {region(photo, 250, 100, 1, 1), "1x1"}};
  // Both sides of the DCT switch at 96, the lowest and the highest.
  const int qualities[] = {1, 50, 95, 96, 98, 100};
  const std::vector<std::vector<uint32_t>> runs = {{1}, {7, 16, 3}, {100000}};
  for (const Case& c : images) {
    for (int quality : qualities) {
      const std::vector<uint8_t> expected = testing::tj_encode(c.image, kSubsamp444, quality);
      for (const auto& run : runs) {
        SCOPED_TRACE(::testing::Message() << c.name << " at " << quality << ", runs from " << run.front());
        const auto encoded = encoded_in_runs(c.image, quality, run);
        ASSERT_TRUE(encoded) << encoded.error().text();
        EXPECT_EQ(*encoded, expected);
      }
    }
  }
}

TEST(JpegRowEncoder, RefusesWhatItCannotWrite) {
  struct StartCase {
    uint32_t width, height;
    int quality;
    std::string message;
  };
  const StartCase starts[] = {
      {16, 16, 0, "JPEG 参数设置失败: quality 0 is outside 1…100"},
      {16, 16, 101, "JPEG 参数设置失败: quality 101 is outside 1…100"},
      {0, 16, 90, "JPEG 压缩失败: 图像尺寸 0x16 超出 JPEG 范围"},
      {65501, 1, 90, "JPEG 压缩失败: 图像尺寸 65501x1 超出 JPEG 范围"},
  };
  for (const StartCase& c : starts) {
    const auto encoder = JpegRowEncoder::start(c.width, c.height, c.quality);
    ASSERT_FALSE(encoder) << c.message;
    EXPECT_EQ(encoder.error().message, c.message);
  }

  const Rgb8Image image = testing::noise_image(8, 4, 3);
  auto early = JpegRowEncoder::start(8, 4, 90);
  ASSERT_TRUE(early);
  ASSERT_TRUE(early->write_rows(image.pixels.data(), 3));
  const auto unfinished = early->finish();
  ASSERT_FALSE(unfinished);
  EXPECT_EQ(unfinished.error().message, "JPEG 压缩失败: 只写入了 3 行，图像高 4 行");

  auto beyond = JpegRowEncoder::start(8, 4, 90);
  ASSERT_TRUE(beyond);
  ASSERT_TRUE(beyond->write_rows(image.pixels.data(), 2));
  const auto too_many = beyond->write_rows(image.pixels.data(), 3);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message, "JPEG 压缩失败: 写入 3 行超出图像高度 4（已写 2 行）");
  // After a failure nothing more is written or finished; after the finish, neither.
  EXPECT_EQ(beyond->write_rows(image.pixels.data(), 2).error().message, "JPEG 压缩失败: 之前的写入已失败");
  EXPECT_EQ(beyond->finish().error().message, "JPEG 压缩失败: 之前的写入已失败");
  ASSERT_TRUE(early->write_rows(image.pixels.data() + 3 * 8 * 3, 1));
  ASSERT_TRUE(early->finish());
  EXPECT_EQ(early->write_rows(image.pixels.data(), 1).error().message, "JPEG 压缩失败: 图像已写完");
  EXPECT_EQ(early->finish().error().message, "JPEG 压缩失败: 图像已写完");
}

}  // namespace
}  // namespace engine
