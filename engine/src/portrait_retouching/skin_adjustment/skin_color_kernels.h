// The per-pixel colour kernels of the skin steps (brightening, whitening, body tone unification, skin
// temperature and tint, the preset colour) and the colour conversions they share. Every kernel is a pure
// function of one linear ProPhoto pixel and the co-located mask value; the steps map them over rows.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "image/working_rgb.h"

namespace engine {

struct PreparedWhiteBalance;

// Mask values from which the skin kernels change a pixel (5/255) and count it as skin (20/255).
inline constexpr float kSkinProcessThreshold = 0.019607844f;
inline constexpr float kSkinCountThreshold = 0.078431375f;

struct Hsv {
  float h = 0.0f;  // degrees, 0..360
  float s = 0.0f;
  float v = 0.0f;
};

Hsv skin_rgb_to_hsv(Rgb3f rgb, float epsilon);
Rgb3f skin_hsv_to_rgb(Hsv hsv);

// CIE L*a*b* (D50) of a linear ProPhoto pixel and back; negative or NaN channels come back as 0.
Rgb3f working_pixel_to_lab(Rgb3f working);
Rgb3f lab_to_working_pixel(Rgb3f lab);

// x² (3 − 2x) on x clamped to 0..1.
float skin_smoothstep(float x);
// Y601 of the pixel's full display form, times 255.
float skin_luma_byte(Rgb3f working);

// Brightening of the smoothed skin mask m by degree s; clips every pixel to the sRGB gamut.
Rgb3f skin_brighten_kernel(Rgb3f pixel, float m, float s);
// The highlight weight of a brightened skin pixel.
float skin_row_kernel_b(Rgb3f pixel, float m);
// The sheen lift by the blurred highlight weight h and strength k.
Rgb3f skin_sheen_lift_kernel(Rgb3f pixel, float h, float k);
// Whitening of skin mask value m by degree s: the linear sRGB pixel lifted towards white by a weight of its
// luma, so that dark skin is whitened least.
Rgb3f whitening_kernel(Rgb3f pixel, float m, float s);

struct ToneLevelTarget {
  float target_luma = 0.0f;  // luma byte
  float strength = 0.0f;
  float gamma = 1.4f;
  bool face_reference = false;
};
// Lifts a body pixel of luma byte l towards the target; pixels at or above it are returned as they are.
Rgb3f tone_level_kernel(Rgb3f pixel, float b, float l, const ToneLevelTarget& target);
// Turns a body pixel at least half as bright as median_luma towards hue within 30°.
Rgb3f hue_pull_kernel(Rgb3f pixel, float b, float median_luma, float hue, float degree);
Rgb3f masked_white_balance_kernel(Rgb3f pixel, float m, const PreparedWhiteBalance& balance);
// Moves a* and b* towards the preset's (a, b) and keeps the lightness.
Rgb3f skin_row_kernel_a(Rgb3f pixel, float m, float strength, float target_a, float target_b);

// The skin preset colour of index 1..8 as (a*, b*); nothing for other indices.
std::optional<std::pair<float, float>> skin_preset_target(uint32_t index);

}  // namespace engine
