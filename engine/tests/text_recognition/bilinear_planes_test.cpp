// The detector's one-pass resize must give exactly what the engine resampler followed by the per-plane
// normalisation gives, or detection results would drift.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "image/resample.h"
#include "text_recognition/bilinear_planes.h"
#include "text_recognition/ocr_tensors.h"

namespace engine {
namespace {

// Noise over the whole byte range, with runs of 0 and 255 so the clamping ends are hit.
OcrImage noise_image(uint32_t width, uint32_t height) {
  // Three interleaved bytes per pixel, row by row. Every call starts from the same seed, so a size
  // always gives the same image and a failure can be repeated.
  OcrImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  uint32_t state = 12345;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // The unsigned arithmetic wraps at 32 bits by design. The top byte is taken because the low
    // bits of such a generator repeat after short periods.
    state = state * 1664525u + 1013904223u;
    const uint8_t value = static_cast<uint8_t>(state >> 24);
    // Runs go by byte index, not by pixel, and 255 wins where both apply: bytes 0 to 96 are 255,
    // and the first zeros are bytes 623 to 711. The one-pixel image is therefore all 255.
    image.pixels[i] = (i / 97) % 5 == 0 ? 255 : (i / 89) % 7 == 0 ? 0 : value;
  }
  return image;
}

std::vector<float> reference_planes(const OcrImage& image, uint32_t width, uint32_t height,
                                    const PlaneMapping& mapping) {
  // Resizing rounds to bytes before the normalisation. The one-pass code has to reproduce that
  // rounding too, not just the weights.
  const std::vector<uint8_t> resized =
      resample_u8(image.pixels, image.width, image.height, 3, width, height, ResampleFilter::Triangle);
  const size_t plane = size_t{width} * height;
  std::vector<float> tensor(plane * 3);
  for (size_t c = 0; c < 3; ++c) {
    for (size_t i = 0; i < plane; ++i) {
      // Interleaved pixels become one plane after another. With source_channel {2, 1, 0}, plane 0
      // is filled from byte 2 of each pixel.
      tensor[c * plane + i] =
          static_cast<float>(resized[i * 3 + mapping.source_channel[c]]) * mapping.scale[c] + mapping.offset[c];
    }
  }
  return tensor;
}

struct SizeCase {
  const char* name;
  uint32_t width, height, new_width, new_height;
};

constexpr SizeCase kSizes[] = {
    {"reduced like a photo", 170, 130, 112, 83},
    {"reduced by more than two", 301, 97, 64, 32},
    {"enlarged", 23, 17, 64, 48},
    {"width kept", 64, 90, 64, 32},
    {"height kept", 90, 40, 32, 40},
    {"both kept", 33, 21, 33, 21},
    {"single pixel to a block", 1, 1, 32, 32},
    {"a block to a single pixel", 7, 5, 1, 1},
};

TEST(BilinearPlanes, MatchesTheResamplerFollowedByThePlaneMappingBitForBit) {
  const PlaneMapping mappings[] = {
      {.source_channel = {2, 1, 0}, .scale = {0.0174f, 0.0175f, 0.0171f}, .offset = {-1.80f, -2.03f, -2.11f}},
      {.source_channel = {0, 2, 1}, .scale = {2.0f / 255.0f, 1.0f, -0.5f}, .offset = {-1.0f, 0.0f, 3.0f}},
  };
  for (const SizeCase& size : kSizes) {
    SCOPED_TRACE(size.name);
    const OcrImage image = noise_image(size.width, size.height);
    for (const PlaneMapping& mapping : mappings) {
      // Vectors of floats compare with ==, without tolerance, so a difference in the last digit
      // fails.
      EXPECT_EQ(bilinear_planes(image, size.new_width, size.new_height, mapping),
                reference_planes(image, size.new_width, size.new_height, mapping));
    }
  }
}

TEST(BilinearPlanes, DetectorInputKeepsTheImageNetNormalisationInBgrOrder) {
  const OcrImage image = noise_image(150, 110);
  PlaneMapping bgr{.source_channel = {2, 1, 0}, .scale = {}, .offset = {}};
  const std::array<float, 3> mean{0.406f, 0.456f, 0.485f};
  const std::array<float, 3> std_dev{0.225f, 0.224f, 0.229f};
  for (size_t c = 0; c < 3; ++c) {
    // (v / 255 - mean) / std_dev is rewritten as v * scale + offset. The constants stand in blue,
    // green, red order to match source_channel.
    bgr.scale[c] = 1.0f / (255.0f * std_dev[c]);
    bgr.offset[c] = -mean[c] / std_dev[c];
  }
  EXPECT_EQ(detector_input(image, 96, 64), reference_planes(image, 96, 64, bgr));
  // The target equals the source size here, so the path without any resizing is checked as well.
  EXPECT_EQ(detector_input(image, 150, 110), reference_planes(image, 150, 110, bgr));
}

TEST(BilinearPlanes, EmptyTargetsGiveNothingAndShortPixelDataIsRefused) {
  const OcrImage image = noise_image(8, 8);
  const PlaneMapping identity{.source_channel = {0, 1, 2}, .scale = {1, 1, 1}, .offset = {0, 0, 0}};
  EXPECT_TRUE(bilinear_planes(image, 0, 8, identity).empty());
  EXPECT_TRUE(bilinear_planes(image, 8, 0, identity).empty());
  OcrImage short_image = image;
  // An 8 by 8 image needs 192 bytes; one fewer must throw instead of reading past the end.
  short_image.pixels.pop_back();
  EXPECT_THROW((void)bilinear_planes(short_image, 4, 4, identity), std::invalid_argument);
}

}  // namespace
}  // namespace engine
