// The conventions every grading module shares: luminance weights, the perceptual encoding, the zero
// clamp and the active/neutral tests.
#pragma once

#include <cmath>
#include <cstddef>

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_gamma.h"

namespace engine {

inline constexpr float kGradingNeutral = 0.00001f;

// |value| > 0.00001: the step runs.
inline bool grading_active(float value) { return std::fabs(value) > kGradingNeutral; }
// value > 0.00001 (signed).
inline bool grading_positive(float value) { return value > kGradingNeutral; }

// ProPhoto luminance weights, applied to linear or encoded values alike.
inline float grading_luminance(float r, float g, float b) {
  return 0.2880402f * r + 0.7118741f * g + 0.0000857f * b;
}

// v^(1/1.8) and v^1.8 for v > 0 by table (the float nearest the true power, as near as pow), else 0
// (a NaN included).
inline float grading_encode(float v) { return v > 0.0f ? grading_encode_table()(v) : 0.0f; }
inline float grading_decode(float v) { return v > 0.0f ? grading_decode_table()(v) : 0.0f; }
// The same over `count` values; `in` and `out` may be the same array.
inline void grading_encode_row(const float* in, float* out, std::size_t count) {
  grading_encode_table().positive_power_row(in, out, count);
}
inline void grading_decode_row(const float* in, float* out, std::size_t count) {
  grading_decode_table().positive_power_row(in, out, count);
}

// max(v, 0) with a NaN taken as 0.
inline float grading_zero_clamp(float v) { return v > 0.0f ? v : 0.0f; }

inline Rgb3f grading_apply_matrix(const Matrix3f& m, const Rgb3f& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

}  // namespace engine
