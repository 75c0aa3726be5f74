/*
 * Produces the luma copies the measures work on: the target size is worked out first, then the
 * image is resampled to it and each pixel is weighted into one float.
 */
#include "smart_pick/gray_image.h"

#include <algorithm>
#include <cmath>

#include "image/pixel_convert.h"
#include "image/resample.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr uint32_t kMaxGraySide = 8192;

// The lower bound keeps the short side of a very narrow image from rounding to 0.
uint32_t gray_side(uint32_t side, float scale) {
  return std::min(std::max(round_u32(static_cast<float>(side) * scale), 1u), kMaxGraySide);
}

}  // namespace

bool GrayImage::measurable() const { return width >= 3 && height >= 3 && values.size() == width * height; }

std::vector<float> resized_luma(const DecodedImage& image, uint32_t width, uint32_t height) {
  if (image.width == 0 || image.height == 0 || width == 0 || height == 0) return {};
  DecodedImage resized = resize_image(image, width, height, ResampleFilter::Triangle);
  // The loop below reads three 8-bit samples per pixel, so any other layout is converted first;
  // alpha is ignored.
  if (resized.layout != PixelLayout::RGB8 && resized.layout != PixelLayout::RGBA8) {
    resized = convert_layout(resized, PixelLayout::RGBA8);
  }
  const std::vector<uint8_t>& samples = resized.u8();
  const size_t channels = resized.channels();
  std::vector<float> luma(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < luma.size(); ++i) {
    const uint8_t* pixel = &samples[i * channels];
    luma[i] = 0.299f * static_cast<float>(pixel[0]) + 0.587f * static_cast<float>(pixel[1]) +
              0.114f * static_cast<float>(pixel[2]);
  }
  return luma;
}

GrayImage resize_gray(const DecodedImage& image, uint32_t target_side) {
  if (image.width == 0 || image.height == 0) return {};
  const float long_side = std::max(static_cast<float>(std::max(image.width, image.height)), 1.0f);
  const float target = static_cast<float>(target_side);
  // For a target of 1024, a long side of 4000 gives 0.256. A long side of 16 would need 64, but
  // the cap √1024 = 32 stops it at 512 pixels.
  const float scale = std::min(target / long_side, std::max(std::sqrt(target), 2.0f));
  GrayImage gray;
  gray.width = gray_side(image.width, scale);
  gray.height = gray_side(image.height, scale);
  gray.values = resized_luma(image, static_cast<uint32_t>(gray.width), static_cast<uint32_t>(gray.height));
  return gray;
}

}  // namespace engine
