// The fallback face harmonisation: one global Lab shift measured on skin-like pixels, spread as a smooth
// field inside the blend mask.
#pragma once

#include <span>

#include "image/rgb8_image.h"
#include "optimal_group_photo/ogp_face_composite/lab_shift_field.h"

namespace engine {

struct LabWeightedStats {
  float mean_l = 0;
  float mean_a = 0;
  float mean_b = 0;
  float total_weight = 0;  // all four 0 below 48
};

// How skin-like a colour of lightness L and chroma C is, 0..1.
float skin_likeness(float l, float chroma);

// Skin-weighted mean Lab over pixels with mask ≥ 0.08 and weight mask · k ≥ 0.04.
LabWeightedStats weighted_skin_lab_stats(const Rgb8Image& image, std::span<const float> mask);

// 0.32 of the L difference within ±11, 0.82 of the a and b differences within ±20.
RegionShift fallback_lab_shift(const LabWeightedStats& source, const LabWeightedStats& reference);
bool is_negligible_lab_shift(const RegionShift& shift);

// `source` moved towards `reference`'s skin colour; an unchanged copy when either side has too little
// skin-like weight or the shift is negligible. Both 512 × 512, mask 262,144 values.
Rgb8Image lab_harmonize(const Rgb8Image& source, const Rgb8Image& reference, std::span<const float> mask);

}  // namespace engine
