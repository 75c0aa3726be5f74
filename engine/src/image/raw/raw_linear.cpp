/*
 * Holds the size arithmetic and the sample decoding that surround a LibRaw development.
 * raw_half_size_covers is asked before the development and raw_to_linear_f32_resized runs after
 * it; both get their target from raw_fit_size and treat a bound of 0 alike. srgb16_to_linear_f32
 * supplies the floats in between.
 */
#include "image/raw/raw_linear.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "image/resample.h"

namespace engine {
namespace {

constexpr uint32_t kNoBound = std::numeric_limits<uint32_t>::max();

// Turning "no bound" into the largest value lets raw_fit_size compare sides without a special
// case.
uint32_t bound_or_none(uint32_t bound) { return bound == 0 ? kNoBound : bound; }

// The value is limited before the cast, since casting a double outside the uint32_t range is
// undefined. The minimum of 1 keeps thin images alive: 10000 × 2 fitted into 100 × 100 scales the
// height to 0.02, which rounds to 0 and becomes 1.
uint32_t rounded_side(double side) {
  const double rounded = std::round(side);  // halves away from zero
  const double limited = std::min(std::max(rounded, 0.0), static_cast<double>(kNoBound));
  return std::max<uint32_t>(static_cast<uint32_t>(limited), 1);
}

}  // namespace

FittedSize raw_fit_size(uint32_t w, uint32_t h, uint32_t bw, uint32_t bh) {
  if (w <= bw && h <= bh) return {w, h};
  const double sx = static_cast<double>(bw) / w;
  const double sy = static_cast<double>(bh) / h;
  // sx is NaN when w and bw are both 0, and std::min would then return the NaN. A NaN in sy needs
  // no test, because std::min keeps its first argument when the comparison is false.
  double scale = std::isnan(sx) ? sy : std::min(sx, sy);
  scale = std::min(scale, 1.0);
  return {rounded_side(w * scale), rounded_side(h * scale)};
}

bool raw_half_size_covers(uint32_t width, uint32_t height, uint32_t max_width, uint32_t max_height) {
  if ((max_width == 0 && max_height == 0) || width <= 1 || height <= 1) return false;
  const FittedSize target = raw_fit_size(width, height, bound_or_none(max_width), bound_or_none(max_height));
  // Half sides are rounded up, so 4001 gives 2001. Adding 1ull widens the sum, which keeps the
  // largest uint32_t side from wrapping to 0.
  return (width + 1ull) / 2 >= target.width && (height + 1ull) / 2 >= target.height;
}

std::vector<float> srgb16_to_linear_f32(std::span<const uint16_t> samples) {
  std::vector<float> out(samples.size());
  std::ranges::transform(samples, out.begin(), [](uint16_t v) {
    const float x = std::min(static_cast<float>(v) / 65535.0f, 1.0f);
    // The curve is a straight line near black and a power above it: sample 2650 is 0.04044 and
    // takes the line, giving about 0.00313.
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
  });
  return out;
}

std::expected<LinearRgbF32, EngineError> raw_to_linear_f32_resized(uint32_t width, uint32_t height,
                                                                   std::span<const float> data, uint32_t max_width,
                                                                   uint32_t max_height) {
  size_t count = 0;
  // A wrapped product could be small enough to pass the length check below, so overflow is caught
  // first.
  if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(height), &count) ||
      __builtin_mul_overflow(count, size_t{3}, &count)) {
    return std::unexpected(EngineError{"RAW 线性尺寸溢出", {}});
  }
  if (data.size() < count) {
    return std::unexpected(EngineError{fmt::format("RAW 线性缓冲长度不符: {} 期望 {}", data.size(), count), {}});
  }
  const std::span<const float> pixels = data.first(count);
  const FittedSize target = max_width == 0 && max_height == 0
                                ? FittedSize{width, height}
                                : raw_fit_size(width, height, bound_or_none(max_width), bound_or_none(max_height));
  // An image that already fits is copied as it is, without passing through the filter.
  if (target == FittedSize{width, height}) return LinearRgbF32{width, height, {pixels.begin(), pixels.end()}};

  std::vector<float> resized =
      resample_f32(pixels, width, height, 3, target.width, target.height, ResampleFilter::Triangle);
  for (float& v : resized) v = std::min(std::max(v, 0.0f), 1.0f);
  return LinearRgbF32{target.width, target.height, std::move(resized)};
}

}  // namespace engine
