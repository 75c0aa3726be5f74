#include "live_portrait/border_fade_template.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr double kFadeWidth = 16.0;
constexpr double kInnerMax = 496.0;

// Distance of one coordinate from the interval [16, 496].
double border_axis_distance(uint32_t v) {
  const double p = static_cast<double>(v);
  return std::max({kFadeWidth - p, 0.0, p - kInnerMax});
}

std::vector<uint8_t> generate_border_fade_template() {
  std::vector<uint8_t> values(size_t{kBorderFadeTemplateSide} * kBorderFadeTemplateSide);
  for (uint32_t y = 0; y < kBorderFadeTemplateSide; ++y) {
    for (uint32_t x = 0; x < kBorderFadeTemplateSide; ++x) {
      values[size_t{y} * kBorderFadeTemplateSide + x] = border_fade_template_value(x, y);
    }
  }
  return values;
}

}  // namespace

uint8_t border_fade_template_value(uint32_t x, uint32_t y) {
  const double r = std::hypot(border_axis_distance(x), border_axis_distance(y));
  const double value = std::floor(255.0 * (1.0 - r / kFadeWidth));
  return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

std::span<const uint8_t> border_fade_template() {
  // Constant data, computed once; a function-local static so no caller pays for it before first use.
  static const std::vector<uint8_t> kValues = generate_border_fade_template();
  return kValues;
}

}  // namespace engine
