#include "portrait_retouching/color_grading/hsl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

constexpr float kZoneHalfWidth = 30.0f;
constexpr float kChromaFade = 0.06f;

struct HslZone {
  float centre;
  float hue;
  float sat;
  float lum;
};

std::array<HslZone, 8> hsl_zones(const RetouchParams& p) {
  return {{
      {0.0f, p.hsl_red_hue, p.hsl_red_sat, p.hsl_red_lum},
      {30.0f, p.hsl_orange_hue, p.hsl_orange_sat, p.hsl_orange_lum},
      {60.0f, p.hsl_yellow_hue, p.hsl_yellow_sat, p.hsl_yellow_lum},
      {120.0f, p.hsl_green_hue, p.hsl_green_sat, p.hsl_green_lum},
      {180.0f, p.hsl_aqua_hue, p.hsl_aqua_sat, p.hsl_aqua_lum},
      {240.0f, p.hsl_blue_hue, p.hsl_blue_sat, p.hsl_blue_lum},
      {270.0f, p.hsl_purple_hue, p.hsl_purple_sat, p.hsl_purple_lum},
      {330.0f, p.hsl_magenta_hue, p.hsl_magenta_sat, p.hsl_magenta_lum},
  }};
}

struct HslShift {
  float hue = 0.0f;
  float sat = 0.0f;
  float lum = 0.0f;
};

float chroma_fade(const float* px) {
  const float d = std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]});
  return clamp_unit(d / kChromaFade);
}

bool zone_shifts(const HslZone& zone) { return zone.hue != 0.0f || zone.sat != 0.0f || zone.lum != 0.0f; }

// Whether a zone with a shift lies within reach of hue h, or h is not a number (every zone's weight is then
// one). A zone without a shift adds zeros to the sums and only its weight to their divisor, so where no zone
// in reach has a shift the sums stay zero whatever the weights.
bool shifted_zone_in_reach(float h, const std::array<HslZone, 8>& zones) {
  return std::isnan(h) || std::any_of(zones.begin(), zones.end(), [h](const HslZone& zone) {
           return !(hue_distance(h, zone.centre) >= kZoneHalfWidth) && zone_shifts(zone);
         });
}

HslShift zone_shift(const float* px, const std::array<HslZone, 8>& zones) {
  const float fade = chroma_fade(px);
  if (fade < 0.00001f) return {};
  const float h = rgb_to_hsl(px[0], px[1], px[2]).h;
  if (!shifted_zone_in_reach(h, zones)) return {0.0f * fade, 0.0f * fade, 0.0f * fade};
  HslShift sum;
  float weights = 0.0f;
  for (const HslZone& zone : zones) {
    const float dist = hue_distance(h, zone.centre);
    if (dist >= kZoneHalfWidth) continue;
    const float w = 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * dist / kZoneHalfWidth));
    if (w < 0.00001f) continue;
    sum.hue += zone.hue * w;
    sum.sat += zone.sat * w;
    sum.lum += zone.lum * w;
    weights += w;
  }
  if (weights > 1.0f) {
    sum.hue /= weights;
    sum.sat /= weights;
    sum.lum /= weights;
  }
  return {sum.hue * fade, sum.sat * fade, sum.lum * fade};
}

void shift_pixel(float* px, const HslShift& shift, bool fade_lightness_again) {
  if (std::fabs(shift.hue) < 0.00001f && std::fabs(shift.sat) < 0.00001f && std::fabs(shift.lum) < 0.00001f) return;
  const HslPixel c = rgb_to_hsl(px[0], px[1], px[2]);
  const float sf = shift.sat > 0.0f ? 1.0f + shift.sat * (1.0f - c.s) : 1.0f + shift.sat;
  // The chroma fade applies to the lightness shift a second time.
  const float dl = fade_lightness_again ? shift.lum * chroma_fade(px) : shift.lum;
  const float nl = std::fabs(dl) > 0.00001f ? std::max(c.l * (1.0f + 0.125f * dl), 0.0f) : c.l;
  store_hsl(px, {turn_hue(c.h, shift.hue * kZoneHalfWidth), clamp_unit(c.s * sf), nl});
}

// Mean of src[i - 2 * stride .. i + 2 * stride] clipped to 0..count - 1, in tap order.
float clipped_mean5(const float* src, int64_t i, int64_t count, int64_t stride) {
  const int64_t from = std::max<int64_t>(i - 2, 0);
  const int64_t to = std::min<int64_t>(i + 2, count - 1);
  float sum = 0.0f;
  for (int64_t k = from; k <= to; ++k) sum += src[k * stride];
  return sum / static_cast<float>(to - from + 1);
}

// clipped_mean5 of a position whose five taps lie inside, its sum from 0 in the same order: the loops over
// them have no branch and the compiler runs them a vector at a time.
float inner_mean5(float a, float b, float c, float d, float e) {
  return (((((0.0f + a) + b) + c) + d) + e) / 5.0f;
}

// The positions of a line of `count` whose taps are clipped: the first two and the last two.
template <class Fn>
void for_each_clipped_position(int64_t count, Fn&& fn) {
  for (int64_t i = 0; i < std::min<int64_t>(2, count); ++i) fn(i);
  for (int64_t i = std::max<int64_t>(2, count - 2); i < count; ++i) fn(i);
}

}  // namespace

void smooth_shift_map_5x5(std::span<float> map, std::span<float> scratch, uint32_t width, uint32_t height) {
  const int64_t w = width;
  const int64_t h = height;
  grid_for_each_row(height, [&](uint32_t y) {
    const float* row = map.data() + y * w;
    float* out = scratch.data() + y * w;
    for (int64_t x = 2; x + 2 < w; ++x) out[x] = inner_mean5(row[x - 2], row[x - 1], row[x], row[x + 1], row[x + 2]);
    for_each_clipped_position(w, [&](int64_t x) { out[x] = clipped_mean5(row, x, w, 1); });
  });
  grid_for_each_row(height, [&](uint32_t y) {
    float* out = map.data() + y * w;
    if (y >= 2 && y + 2 < h) {
      const float* r = scratch.data() + (y - 2) * w;
      for (int64_t x = 0; x < w; ++x) out[x] = inner_mean5(r[x], r[x + w], r[x + 2 * w], r[x + 3 * w], r[x + 4 * w]);
      return;
    }
    for (int64_t x = 0; x < w; ++x) out[x] = clipped_mean5(scratch.data() + x, y, h, w);
  });
}

bool hsl_active(const RetouchParams& params) {
  const std::array<HslZone, 8> zones = hsl_zones(params);
  return std::any_of(zones.begin(), zones.end(), [](const HslZone& z) {
    return std::fabs(z.hue) >= 0.00001f || std::fabs(z.sat) >= 0.00001f || std::fabs(z.lum) >= 0.00001f;
  });
}

WorkingRgb apply_hsl(WorkingRgb image, const RetouchParams& params, GradingFormulas formulas) {
  const std::array<HslZone, 8> zones = hsl_zones(params);
  if (formulas == GradingFormulas::gpu) {
    grading_update_pixels(image, [&](float* px, uint32_t, uint32_t) { shift_pixel(px, zone_shift(px, zones), false); });
    return image;
  }
  const size_t pixels = size_t{image.width} * image.height;
  // Every element of these planes is written before it is read, so none is filled first.
  const std::array planes = {advised_scratch<float>(pixels), advised_scratch<float>(pixels),
                             advised_scratch<float>(pixels), advised_scratch<float>(pixels)};
  const std::span<float> hue(planes[0].get(), pixels);
  const std::span<float> sat(planes[1].get(), pixels);
  const std::span<float> lum(planes[2].get(), pixels);
  const std::span<float> scratch(planes[3].get(), pixels);
  grid_for_each_row(image.height, [&](uint32_t y) {
    for (size_t i = size_t{y} * image.width; i < size_t{y + 1} * image.width; ++i) {
      const HslShift s = zone_shift(image.data.data() + i * 3, zones);
      hue[i] = s.hue;
      sat[i] = s.sat;
      lum[i] = s.lum;
    }
  });
  for (const std::span<float> plane : {hue, sat, lum}) smooth_shift_map_5x5(plane, scratch, image.width, image.height);
  grading_update_pixels(image, [&](float* px, uint32_t x, uint32_t y) {
    const size_t i = size_t{y} * image.width + x;
    shift_pixel(px, {hue[i], sat[i], lum[i]}, true);
  });
  return image;
}

}  // namespace engine
