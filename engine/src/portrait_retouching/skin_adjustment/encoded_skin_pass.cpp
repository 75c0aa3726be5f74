/*
 * Applies brightening, whitening, lightness and hue unification and white balance to each pixel in
 * that order, every step reading the colour the one before it left. The whole-image entry encodes
 * the working image, rewrites the encoded buffer in place row by row and converts it back. A pixel
 * depends only on its own colour and mask values, so rows can be handled in parallel. The white
 * balance is prepared once before the rows there, and on every call in the single-pixel entry.
 */
#include "portrait_retouching/skin_adjustment/encoded_skin_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/grid_parallel.h"
#include "portrait_retouching/color_grading/white_balance.h"

namespace engine {
// Named, so that the helpers cannot meet their namesakes of the same unity batch.
namespace encoded_skin_pass_steps {
namespace {

constexpr float kProcessThreshold = 0.0196f;
constexpr float kMedianLumaBound = 0.5f;
constexpr float kLargestHueShift = 30.0f;

float unit_clamp(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
float smooth_unit(float v) {
  const float t = unit_clamp(v);
  return t * t * (3.0f - 2.0f * t);
}
// The remainder keeps the sign of x: −0.5 mod 6 stays −0.5, a hue of −30° that to_hsv then lifts
// to 330°.
float truncating_mod(float x, float y) { return x - y * std::trunc(x / y); }
float encoded_luma(const Rgb3f& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// Hue in degrees, then saturation and value. A spread of at most 1e-5 counts as grey and gets hue
// 0, which also avoids dividing by a zero spread. Red is tested first, so it wins a tie for the
// largest channel.
Rgb3f to_hsv(const Rgb3f& c) {
  const float mx = std::max({c[0], c[1], c[2]});
  const float d = mx - std::min({c[0], c[1], c[2]});
  float h = 0.0f;
  if (d > 1e-5f) {
    if (std::fabs(mx - c[0]) < 1e-5f) {
      h = 60.0f * truncating_mod((c[1] - c[2]) / d, 6.0f);
    } else if (std::fabs(mx - c[1]) < 1e-5f) {
      h = 60.0f * ((c[2] - c[0]) / d + 2.0f);
    } else {
      h = 60.0f * ((c[0] - c[1]) / d + 4.0f);
    }
  }
  if (h < 0.0f) h += 360.0f;
  return {h, mx > 1e-5f ? d / mx : 0.0f, mx};
}

Rgb3f from_hsv(const Rgb3f& hsv) {
  const float c = hsv[2] * hsv[1];
  // The middle channel rises and falls within each pair of 60° sectors: hue 90 gives 1.5, then 1 −
  // |1.5 − 1| = 0.5, so half the chroma.
  const float x = c * (1.0f - std::fabs(truncating_mod(hsv[0] / 60.0f, 2.0f) - 1.0f));
  Rgb3f rgb = hsv[0] < 60.0f    ? Rgb3f{c, x, 0}
              : hsv[0] < 120.0f ? Rgb3f{x, c, 0}
              : hsv[0] < 180.0f ? Rgb3f{0, c, x}
              : hsv[0] < 240.0f ? Rgb3f{0, x, c}
              : hsv[0] < 300.0f ? Rgb3f{x, 0, c}
                                : Rgb3f{c, 0, x};
  for (float& v : rgb) v += hsv[2] - c;
  return rgb;
}

// Raises the HSV value only, so hue and saturation stay. At value 0.6 the weight is 0.5^1.5 ≈
// 0.354; with full mask and degree the value moves 0.354 × 1.2 ≈ 42 % of the way to 1, to about
// 0.77.
Rgb3f brightened(const Rgb3f& c, float smooth_skin, float degree) {
  Rgb3f hsv = to_hsv(c);
  const float weight = hsv[2] < 0.2f ? 0.0f : std::pow(unit_clamp((hsv[2] - 0.2f) / 0.8f), 1.5f);
  hsv[2] += (1.0f - hsv[2]) * (degree * smooth_skin * weight * 1.2f);
  return from_hsv(hsv);
}

Rgb3f whitened(Rgb3f c, float skin, float degree) {
  const float lum = encoded_luma(c);
  // The pieces meet at their borders (0.4 at luma 0.2, 0.7 at 0.4, 0.9 at 0.6), so no step shows
  // in a gradient; a changed constant must be matched in the neighbouring piece.
  const float weight = lum < 0.2f   ? 0.2f + lum / 0.2f * 0.2f
                       : lum < 0.4f ? 0.4f + (lum - 0.2f) / 0.2f * 0.3f
                       : lum < 0.6f ? 0.7f + smooth_unit((lum - 0.4f) / 0.2f) * 0.2f
                                    : 0.9f + (lum - 0.6f) / 0.4f * 0.1f;
  for (float& v : c) v += (1.0f - v) * (skin * weight * degree);
  return c;
}

Rgb3f lightness_unified(Rgb3f c, float body, const SkinUnifyParams& u) {
  const float y = encoded_luma(c) * 255.0f;
  // Only pixels darker than the reference are lifted. Written as a negation, the test also returns
  // a pixel unchanged when either side is NaN.
  if (!(y < u.reference_luma)) return c;
  const float norm = unit_clamp(1.0f - y / (u.reference_luma + 1e-5f));
  const float lift = u.strength * std::pow(norm, u.gamma);
  // With luma 100, reference 200 and lift 0.3, a face reference gives 100 + 0.3 × 100 = 130 and
  // cannot overshoot the reference; otherwise the result is 100 + 0.3 × 200 = 160, which may pass
  // it.
  const float target =
      u.face_reference ? y + std::min(lift, 1.0f) * (u.reference_luma - y) : y + lift * u.reference_luma;
  const float scale = std::min(std::max(target, 0.0f), 255.0f) / (y + 1e-5f);
  // The blend is the green value times the mask, as the GPU pass has it.
  const float blend = c[1] * body;
  // The blend weight was taken before this loop, so overwriting green does not change the weight
  // for blue.
  for (float& v : c) v = unit_clamp(v * scale) * blend + v * (1.0f - blend);
  return c;
}

Rgb3f hue_unified(const Rgb3f& c, float body, const SkinUnifyParams& u) {
  // Pixels below half the median luma keep their hue. The luma tested is the one lightness_unified
  // has already lifted.
  if (!(encoded_luma(c) * 255.0f >= kMedianLumaBound * u.median_luma)) return c;
  Rgb3f hsv = to_hsv(c);
  float delta = u.reference_hue - hsv[0];
  // Takes the shorter way round the circle: from hue 350 to reference 10 the difference −340
  // becomes +20. At half weight the hue reaches 360, which is wrapped to 0 below.
  if (delta > 180.0f) {
    delta -= 360.0f;
  } else if (delta < -180.0f) {
    delta += 360.0f;
  }
  // A hue more than 30° away is left alone entirely, not moved by a limited amount.
  if (std::fabs(delta) > kLargestHueShift) return c;
  float hue = hsv[0] + delta * unit_clamp(u.degree * body);
  if (hue < 0.0f) hue += 360.0f;
  if (hue >= 360.0f) hue -= 360.0f;
  hsv[0] = hue;
  return from_hsv(hsv);
}

Rgb3f white_balanced(const Rgb3f& c, const PreparedWhiteBalance& prepared) {
  const Rgb3f moved = white_balance_adapted(prepared, c);
  const float y = encoded_luma(c);
  // The shift fades out near black and white, judged by the luma before the move: it is halved at
  // 0.01 and at 0.99, and gone at 0 and from 1 on.
  const float fall = y <= 0.98f ? 1.0f : (y >= 1.0f ? 0.0f : smooth_unit((1.0f - y) / 0.02f));
  const float protect = smooth_unit(y / 0.02f) * fall;
  Rgb3f out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = unit_clamp(c[i] + (moved[i] - c[i]) * protect);
  return out;
}

bool white_balance_set(const EncodedSkinPassValues& v) {
  return std::fabs(v.temperature) > 1e-5f || std::fabs(v.tint) > 1e-5f;
}

Rgb3f skin_pass_pixel(Rgb3f c, float skin, float body, const EncodedSkinPassValues& values,
                      const std::optional<SkinUnifyParams>& unify, const PreparedWhiteBalance& prepared) {
  // Only the brightening uses the smoothed mask; whitening and white balance weight by the raw
  // one, and unification by the body mask.
  const float smooth_skin = smooth_unit(skin);
  if (values.brightness_degree > 0 && smooth_skin > 0) c = brightened(c, smooth_skin, values.brightness_degree);
  if (values.whitening_degree > 0 && skin > 0) c = whitened(c, skin, values.whitening_degree);
  if (unify && body >= kProcessThreshold) c = hue_unified(lightness_unified(c, body, *unify), body, *unify);
  if (white_balance_set(values) && skin > kProcessThreshold) {
    const Rgb3f w = white_balanced(c, prepared);
    const float mix = unit_clamp(skin);
    for (std::size_t i = 0; i < 3; ++i) c[i] += (w[i] - c[i]) * mix;
  }
  for (float& v : c) v = unit_clamp(v);
  return c;
}

}  // namespace
}  // namespace encoded_skin_pass_steps

using encoded_skin_pass_steps::skin_pass_pixel;

Rgb3f encoded_skin_pass_pixel(Rgb3f encoded, float skin, float body, const EncodedSkinPassValues& values,
                              const std::optional<SkinUnifyParams>& unify) {
  return skin_pass_pixel(encoded, skin, body, values, unify, prepare_white_balance(values.temperature, values.tint));
}

std::expected<WorkingRgb, std::string> encoded_skin_pass(const WorkingRgb& image, const FloatGrid& skin,
                                                         const FloatGrid& body, const EncodedSkinPassValues& values,
                                                         const std::optional<SkinUnifyParams>& unify) {
  const std::size_t count = std::size_t{image.width} * image.height;
  if (skin.values.size() != count || (unify && body.values.size() != count)) {
    return std::unexpected(std::string("encoded skin pass 遮罩尺寸不符"));
  }
  std::vector<float> encoded = working_rgb_to_gpu_srgb01(image.data);
  const PreparedWhiteBalance prepared = prepare_white_balance(values.temperature, values.tint);
  grid_for_each_row(image.height, [&](std::size_t y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::size_t i = y * image.width + x;
      float* p = encoded.data() + 3 * i;
      // Without a unification record the body mask's size has not been checked, so it must not be
      // indexed here.
      const Rgb3f out =
          skin_pass_pixel({p[0], p[1], p[2]}, skin.values[i], unify ? body.values[i] : 0.0f, values, unify, prepared);
      std::copy(out.begin(), out.end(), p);
    }
  });
  return gpu_srgb01_to_working_rgb(encoded, image.width, image.height);
}

}  // namespace engine
