// The colour helpers of the compute shaders written out on the host in single precision, as the shaders
// compute them: ProPhoto luminance and gamma, the sRGB curve, the shaders' own ProPhoto matrices and the
// white balance on encoded colours.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::testing::shader_port {

using Vec3 = std::array<float, 3>;

inline float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float smooth_unit(float x) {
  const float t = clampf(x, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
inline float dot3(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline float pp_luminance(const Vec3& c) { return dot3(c, {0.2880402f, 0.7118741f, 0.0000857f}); }
inline float to_gamma(float v) { return v <= 0.0f ? 0.0f : std::pow(v, 1.0f / 1.8f); }
inline float from_gamma(float v) { return v <= 0.0f ? 0.0f : std::pow(v, 1.8f); }
inline Vec3 max0(const Vec3& c) { return {std::max(c[0], 0.0f), std::max(c[1], 0.0f), std::max(c[2], 0.0f)}; }

inline float srgb_to_lin(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
inline float lin_to_srgb(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }

inline Vec3 lin_srgb_to_pp(const Vec3& c) {
  return {dot3({0.5294214f, 0.3301808f, 0.1405479f}, c), dot3({0.0983776f, 0.8734059f, 0.0281618f}, c),
          dot3({0.0168759f, 0.1176417f, 0.8651471f}, c)};
}
inline Vec3 pp_to_lin_srgb(const Vec3& c) {
  return {dot3({2.0338256f, -0.7275502f, -0.3067233f}, c), dot3({-0.2288076f, 1.2318353f, -0.0029270f}, c),
          dot3({-0.0085596f, -0.1533116f, 1.1622539f}, c)};
}

// `rows`: the adaptation matrix of the sliders, row-major, as the host hands it to the shader.
inline Vec3 wb_adapt(const Vec3& rgb, const std::array<float, 9>& rows) {
  const Vec3 linear{srgb_to_lin(rgb[0]), srgb_to_lin(rgb[1]), srgb_to_lin(rgb[2])};
  Vec3 moved{};
  for (std::size_t r = 0; r < 3; ++r)
    moved[r] = lin_to_srgb(clampf(dot3({rows[r * 3], rows[r * 3 + 1], rows[r * 3 + 2]}, linear), 0.0f, 1.0f));
  const float y = dot3(rgb, {0.299f, 0.587f, 0.114f});
  const float rise = smooth_unit(y / 0.02f);
  const float fall = y <= 0.98f ? 1.0f : (y >= 1.0f ? 0.0f : smooth_unit((1.0f - y) / 0.02f));
  Vec3 out{};
  for (std::size_t c = 0; c < 3; ++c) out[c] = clampf(rgb[c] + (moved[c] - rgb[c]) * (rise * fall), 0.0f, 1.0f);
  return out;
}

}  // namespace engine::testing::shader_port
