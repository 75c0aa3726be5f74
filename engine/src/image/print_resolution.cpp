/*
 * Checks resolution values on the way in and turns them into the whole numbers that JFIF and PNG
 * store. The two writers rely on the check in print_resolution, because their shared rounding
 * needs values that are not NaN.
 */
#include "image/print_resolution.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kPngLargestValue = 2147483647.0;

// Clamping comes after rounding and before the cast, so 0.3 rounds to 0 and is stored as 1, and an
// oversized value becomes the largest. NaN would pass through the clamp and make the cast
// undefined.
uint32_t rounded_within(double value, double largest) {
  return static_cast<uint32_t>(std::clamp(std::round(value), 1.0, largest));
}

double per_metre(double value, ResolutionUnit unit) {
  switch (unit) {
    case ResolutionUnit::Inch:
      // 300 per inch gives 300 / 0.0254 = 11811.02, which is stored as 11811.
      return value / kMetresPerInch;
    case ResolutionUnit::Centimetre:
      return value * 100.0;
    case ResolutionUnit::Metre:
      return value;
  }
  return value;
}

}  // namespace

std::optional<PrintResolution> print_resolution(double x, double y, ResolutionUnit unit) {
  const auto usable = [](double value) { return std::isfinite(value) && value > 0; };
  if (!usable(x) || !usable(y)) return std::nullopt;
  return PrintResolution{x, y, unit};
}

JfifDensity jfif_density(const PrintResolution& resolution) {
  constexpr double kLargest = 65535.0;
  if (resolution.unit == ResolutionUnit::Centimetre) {
    return {2, static_cast<uint16_t>(rounded_within(resolution.x, kLargest)),
            static_cast<uint16_t>(rounded_within(resolution.y, kLargest))};
  }
  const double scale = resolution.unit == ResolutionUnit::Metre ? kMetresPerInch : 1.0;
  return {1, static_cast<uint16_t>(rounded_within(resolution.x * scale, kLargest)),
          static_cast<uint16_t>(rounded_within(resolution.y * scale, kLargest))};
}

PngPixelsPerMetre png_pixels_per_metre(const PrintResolution& resolution) {
  return {rounded_within(per_metre(resolution.x, resolution.unit), kPngLargestValue),
          rounded_within(per_metre(resolution.y, resolution.unit), kPngLargestValue)};
}

}  // namespace engine
