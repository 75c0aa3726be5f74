/*
 * Sizes, allocates and checks images whose samples sit in a variant chosen by the layout's sample
 * type. Allocation works out samples, then bytes, and compares those with the limit before a
 * vector of that size is created.
 */
#include "image/decoded_image.h"

#include <fmt/format.h>

namespace engine {
namespace {

size_t bytes_per_sample(PixelLayout layout) {
  switch (sample_type(layout)) {
    case SampleType::U8: return 1;
    case SampleType::U16: return 2;
    case SampleType::F32: return 4;
  }
  return 1;
}

}  // namespace

// size_t{width} comes first so that the whole product is computed in size_t and not in 32 bits.
size_t DecodedImage::sample_count() const { return size_t{width} * height * channels(); }

// The held type is tested before the size because u8(), u16() and f32() throw when the variant
// holds another vector type. The && stops at the first mismatch, so a wrong type gives false
// instead of an exception.
bool DecodedImage::is_consistent() const {
  const size_t expected = sample_count();
  switch (sample_type(layout)) {
    case SampleType::U8:
      return std::holds_alternative<std::vector<uint8_t>>(pixels) && u8().size() == expected;
    case SampleType::U16:
      return std::holds_alternative<std::vector<uint16_t>>(pixels) && u16().size() == expected;
    case SampleType::F32:
      return std::holds_alternative<std::vector<float>>(pixels) && f32().size() == expected;
  }
  return false;
}

std::expected<size_t, std::string> checked_sample_count(uint32_t width, uint32_t height, PixelLayout layout) {
  size_t pixels = 0;
  size_t samples = 0;
  if (__builtin_mul_overflow(size_t{width}, size_t{height}, &pixels) ||
      __builtin_mul_overflow(pixels, size_t{channel_count(layout)}, &samples)) {
    return std::unexpected(fmt::format("image size {}x{} {} overflows", width, height, layout_name(layout)));
  }
  return samples;
}

std::expected<DecodedImage, std::string> allocate_decoded_image(uint32_t width, uint32_t height, PixelLayout layout,
                                                                uint64_t max_bytes) {
  auto samples = checked_sample_count(width, height, layout);
  if (!samples) return std::unexpected(samples.error());
  size_t bytes = 0;
  // The overflow test runs first, so bytes is compared only when it holds the true product. A
  // 4000x3000 F32 image with three channels has 36,000,000 samples and needs 144,000,000 bytes; a
  // max_bytes of 100,000,000 refuses it.
  if (__builtin_mul_overflow(*samples, bytes_per_sample(layout), &bytes) || bytes > max_bytes) {
    return std::unexpected(fmt::format("memory limit exceeded: a {}x{} {} image is over the limit of {} bytes", width,
                                       height, layout_name(layout), max_bytes));
  }
  DecodedImage image{width, height, layout, {}};
  switch (sample_type(layout)) {
    case SampleType::U8: image.pixels = std::vector<uint8_t>(*samples); break;
    case SampleType::U16: image.pixels = std::vector<uint16_t>(*samples); break;
    case SampleType::F32: image.pixels = std::vector<float>(*samples); break;
  }
  return image;
}

}  // namespace engine
