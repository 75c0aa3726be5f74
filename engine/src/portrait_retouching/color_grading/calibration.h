// The first colour steps of grading: camera calibration (the sRGB primaries moved in hue and saturation,
// a green-magenta tint of the shadows) and the per-pixel white balance of the temperature and tint
// sliders. Linear ProPhoto pixels in and out.
#pragma once

#include <array>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

struct CalibrationValues {
  float shadow_tint = 0.0f;
  float red_hue = 0.0f;
  float red_sat = 0.0f;
  float green_hue = 0.0f;
  float green_sat = 0.0f;
  float blue_hue = 0.0f;
  float blue_sat = 0.0f;
};

struct CalibrationMatrix {
  bool present = false;
  Matrix3f matrix{};  // row-major, acting on linear ProPhoto
};

inline constexpr int kWhiteBalanceTerms = 252;
using WhiteBalanceTable = std::array<float, kWhiteBalanceTerms>;

CalibrationValues calibration_values(const RetouchParams& params);
// At least one value of magnitude 1e-5 or more.
bool calibration_active(const CalibrationValues& values);
// Temperature or tint above 1e-5 in magnitude.
bool white_balance_active(const RetouchParams& params);

// Present for every input within -1..1; a singular primaries matrix (values far outside) gives none,
// which callers read as the identity. The shadow tint is not part of it.
CalibrationMatrix calibration_matrix(const CalibrationValues& values);
// The matrix (negatives floored at 0), then the shadow tint, on a copy.
WorkingRgb apply_calibration(const WorkingRgb& image, const CalibrationValues& values);

// Slots of the colour monomials r^i g^j b^k (i + j + k <= 5), indexed (i * 6 + j) * 6 + k.
inline constexpr int kColourSlots = 216;

// The polynomial with the slider values folded in: one coefficient per colour monomial and channel.
struct PreparedWhiteBalance {
  std::array<std::array<float, kColourSlots>, 3> coefficients{};
};

// Temperature and tint are clamped to -1..1.
PreparedWhiteBalance prepare_white_balance(float temperature, float tint);
// Black and white stay as they are.
Rgb3f white_balance_pixel(const PreparedWhiteBalance& prepared, Rgb3f pixel);
// The same, preparing the sliders for this one pixel.
Rgb3f white_balance_pixel(Rgb3f pixel, float temperature, float tint);
// white_balance_pixel on every pixel of a copy, the sliders prepared once.
WorkingRgb apply_white_balance(const WorkingRgb& image, float temperature, float tint);

// The polynomial alone on an sRGB-encoded colour, before its protection and clamp.
Rgb3f white_balance_polynomial(const PreparedWhiteBalance& prepared, Rgb3f encoded);
// The coefficient tables, red, green, blue.
const std::array<WhiteBalanceTable, 3>& white_balance_tables();

}  // namespace engine
