/*
 * Shifts colours by the temperature and tint sliders. The slider values become one adaptation
 * matrix, and a pixel then goes from linear ProPhoto to encoded sRGB, is adapted, blended with its
 * unadapted value by a luma weight, and converted back. The whole-image call builds the matrix
 * once and shares it between the pixels.
 */
#include "portrait_retouching/color_grading/white_balance.h"

#include <algorithm>
#include <cmath>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"

namespace engine {
namespace {

// The ramp clamped to 0..1 before the cubic; `to - from` may be negative.
float protection_step(float from, float to, float v) {
  // With `from` above `to` both differences are negative and the ramp falls: from 1 to 0.98, v =
  // 0.99 gives t = 0.5.
  const float t = clamp_unit((v - from) / (to - from));
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

bool white_balance_active(const RetouchParams& params) {
  return std::fabs(params.global_temperature) > 1e-5f || std::fabs(params.global_tint) > 1e-5f;
}

PreparedWhiteBalance prepare_white_balance(float temperature, float tint) {
  return {white_balance_adaptation(temperature, tint)};
}

Rgb3f white_balance_adapted(const PreparedWhiteBalance& prepared, Rgb3f encoded) {
  const Rgb3f linear = {srgb_decode(encoded[0]), srgb_decode(encoded[1]), srgb_decode(encoded[2])};
  const Rgb3f adapted = grading_apply_matrix(prepared.adaptation, linear);
  return {srgb_encode(adapted[0]), srgb_encode(adapted[1]), srgb_encode(adapted[2])};
}

Rgb3f white_balance_pixel(const PreparedWhiteBalance& prepared, Rgb3f pixel) {
  const Rgb3f linear = grading_apply_matrix(prophoto_to_srgb_matrix(), pixel);
  const Rgb3f rgb = {srgb_encode(linear[0]), srgb_encode(linear[1]), srgb_encode(linear[2])};
  const Rgb3f moved = white_balance_adapted(prepared, rgb);
  const float luma = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
  // Zero at luma 0 and 1, and full from 0.02 to 0.98. Luma 0.01 gives 0.5 * 1, so the pixel takes
  // half of the shift.
  const float p = protection_step(0.0f, 0.02f, luma) * protection_step(1.0f, 0.98f, luma);
  Rgb3f out{};
  // The blend runs on encoded values and is clamped before decoding, so p = 0 gives back the
  // unadapted colour.
  for (size_t c = 0; c < 3; ++c) out[c] = srgb_decode(clamp_unit(rgb[c] + p * (moved[c] - rgb[c])));
  return grading_apply_matrix(srgb_to_prophoto_matrix(), out);
}

Rgb3f white_balance_pixel(Rgb3f pixel, float temperature, float tint) {
  return white_balance_pixel(prepare_white_balance(temperature, tint), pixel);
}

WorkingRgb apply_white_balance(const WorkingRgb& image, float temperature, float tint) {
  const PreparedWhiteBalance prepared = prepare_white_balance(temperature, tint);
  return grading_map_pixels(image, [&](float* px, uint32_t, uint32_t) {
    const Rgb3f out = white_balance_pixel(prepared, {px[0], px[1], px[2]});
    std::copy(out.begin(), out.end(), px);
  });
}

}  // namespace engine
