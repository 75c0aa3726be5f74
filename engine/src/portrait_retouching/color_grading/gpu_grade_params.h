// The values the GPU grading shaders read: a record built from one photo's retouch values and image by
// the CPU grading's own functions, and its packing into the shaders' uniform block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// The grading scalars in the order the uniform block holds them.
struct ColorGradeScalars {
  float shadow_tint = 0.0f;
  float temp = 0.0f;
  float tint = 0.0f;
  float exp_mul = 1.0f;
  float contrast_g = 1.0f;
  float brightness_amt = 0.0f;
  float dehaze = 0.0f;
  float dehaze_airlight = 1.0f;
  float blacks = 0.0f;
  float whites = 0.0f;
  float toe_gamma = 1.0f;
  float vibrance = 0.0f;
  float saturation = 0.0f;
  float grain_amount = 0.0f;
  float vignette_amount = 0.0f;
  float vignette_midpoint = 0.0f;
  float hue_center = 0.0f;
  float hue_range = 0.0f;
  float smoothness = 0.0f;
  float hue_shift = 0.0f;
  float sat_shift = 0.0f;
  float lum_shift = 0.0f;
  std::array<float, 3> shadow_wheel{};     // hue, saturation, lightness
  std::array<float, 3> midtone_wheel{};
  std::array<float, 3> highlight_wheel{};
  std::array<float, 3> global_wheel{};
  float blending = 0.0f;
  float balance = 0.0f;
};
static_assert(sizeof(ColorGradeScalars) == 36 * sizeof(float));

inline constexpr std::size_t kCurveTableCount = 6;
inline constexpr std::size_t kCurveTableEntries = 256;
inline constexpr std::size_t kCurveTableBytes = kCurveTableCount * kCurveTableEntries * sizeof(float);
inline constexpr std::size_t kColorGradeBlockBytes = 356;

struct ColorGradeParams {
  uint32_t width = 0;
  uint32_t height = 0;
  std::array<float, 9> calibration{};  // row-major
  ColorGradeScalars scalars;
  std::array<float, 24> hsl{};  // red .. magenta, each zone hue, saturation, lightness
  // The adaptation of temperature and tint on linear sRGB, row-major; the identity at (0, 0).
  std::array<float, 9> white_balance{1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Six tables of 256 entries: the region curve, then the RGB, red, green, blue and luminance point
  // curves; entry i is the output for input i / 255.
  std::vector<float> curves;
};

// Reads the image only for the dehaze airlight.
ColorGradeParams build_color_grade_params(const WorkingRgb& image, const RetouchParams& params);

// The record in the uniform block's layout, little-endian, padding zero.
std::array<std::byte, kColorGradeBlockBytes> pack_color_grade_block(const ColorGradeParams& params);

}  // namespace engine
