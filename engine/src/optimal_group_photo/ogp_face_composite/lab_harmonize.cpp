/*
 * Measures the weighted mean Lab colour of skin-like pixels in two crops and moves the source
 * towards the reference by a single limited shift. Both crops are measured under the same mask,
 * and too little weight or too small a shift returns the source as it came. Otherwise the shift is
 * turned into three blurred planes, which apply_lab_shift_planes adds to the pixels. Sizes must be
 * checked first, because the loops here index pixels and mask up to kFaceSpacePixels unchecked.
 */
#include "optimal_group_photo/ogp_face_composite/lab_harmonize.h"

#include <cmath>

#include "optimal_group_photo/fast_fusion/plane_filters_512.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr double kMinSkinWeight = 48.0;

// Bounds that never cross; a NaN stays NaN.
float skin_clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// Near-grey colours rise only from 0.08 to 0.20 at chroma 2.5, the middle range never drops below
// 0.35, and above 38 the factor fades out, reaching 0 at 48.
float chroma_factor(float c) {
  if (c < 2.5f) return 0.08f + 0.12f * smoothstep01(std::min(c / 2.5f, 1.0f));
  if (c > 38.0f) return smoothstep01(skin_clamp((48.0f - c) / 10.0f, 0.0f, 1.0f));
  return std::max(smoothstep01(skin_clamp((c - 4.0f) / 10.0f, 0.0f, 1.0f)), 0.35f);
}

float chroma_of(const LabD50& lab) { return std::sqrt(lab.a * lab.a + lab.b * lab.b); }

// The weight of one pixel in the fallback's shift field, before blurring.
float fallback_field_weight(const LabD50& lab, float mask_value) {
  const float c = chroma_of(lab);
  const float k = skin_likeness(lab.l, c);
  // Pale bright pixels keep some weight even where skin_likeness is 0: at L 90 and chroma 10, h is
  // 0.22 and the lifted weight 0.55 · 0.22 = 0.121.
  const float h = lab.l > 62.0f && c < 14.0f
                      ? 0.22f + 0.45f * smoothstep01(skin_clamp((86.0f - lab.l) / 24.0f, 0.0f, 1.0f))
                      : k;
  const float lifted = std::isnan(k) ? 0.55f * h : std::max(0.55f * h, k);
  return harmonize_mask_gain(mask_value) * lifted;
}

LabShiftPlanes fallback_shift_planes(const Rgb8Image& source, std::span<const float> mask, const RegionShift& shift) {
  LabShiftPlanes planes{zero_plane_512(), zero_plane_512(), zero_plane_512()};
  for (size_t p = 0; p < kFaceSpacePixels; ++p) {
    // Written as a negated ≥ so that a NaN mask value is skipped too.
    if (!(mask[p] >= kHarmonizeMeasuredMask)) continue;
    const LabD50 lab = srgb8_to_lab_d50(source.pixels.data() + p * 3);
    const float w = fallback_field_weight(lab, mask[p]);
    // The lightness shift is full at L 54 and fades to 0 at L 24 and 84, so deep shadows and
    // highlights keep their lightness; at L 69, t is 0.5 and 0.75 of it remains.
    const float t = skin_clamp((lab.l - 54.0f) / 30.0f, -1.0f, 1.0f);
    planes.l[p] = (1 - t * t) * shift.dl * w;
    planes.a[p] = shift.da * w;
    planes.b[p] = shift.db * w;
  }
  return {box_blur_plane_512(planes.l, 18), box_blur_plane_512(planes.a, 18), box_blur_plane_512(planes.b, 18)};
}

}  // namespace

float skin_likeness(float l, float chroma) {
  // Peaks at L 52 and reaches 0 at L 24 and 80.
  const float u = skin_clamp((l - 52.0f) / 28.0f, -1.0f, 1.0f);
  float k = (1 - u * u) * chroma_factor(chroma);
  if (l > 66.0f) k *= smoothstep01(skin_clamp((86.0f - l) / 20.0f, 0.0f, 1.0f));
  if (l < 20.0f) k *= smoothstep01(skin_clamp((l - 10.0f) / 10.0f, 0.0f, 1.0f));
  return skin_clamp(k, 0.0f, 1.0f);
}

LabWeightedStats weighted_skin_lab_stats(const Rgb8Image& image, std::span<const float> mask) {
  double sum_e = 0, sum_l = 0, sum_a = 0, sum_b = 0;
  for (size_t p = 0; p < kFaceSpacePixels; ++p) {
    if (!(mask[p] >= kHarmonizeMeasuredMask)) continue;
    const LabD50 lab = srgb8_to_lab_d50(image.pixels.data() + p * 3);
    const float e = mask[p] * skin_likeness(lab.l, chroma_of(lab));
    if (!(e >= 0.04f)) continue;
    sum_e += e;
    sum_l += double(e) * lab.l;
    sum_a += double(e) * lab.a;
    sum_b += double(e) * lab.b;
  }
  // Returning here also keeps the divisions below away from a zero sum; callers recognise the case
  // by total_weight 0.
  if (sum_e < kMinSkinWeight) return {};
  return {float(sum_l / sum_e), float(sum_a / sum_e), float(sum_b / sum_e), float(sum_e)};
}

RegionShift fallback_lab_shift(const LabWeightedStats& source, const LabWeightedStats& reference) {
  // An L difference of 50 gives 16, cut to 11; an a difference of 10 gives 8.2 and passes.
  return {skin_clamp(0.32f * (reference.mean_l - source.mean_l), -11.0f, 11.0f),
          skin_clamp(0.82f * (reference.mean_a - source.mean_a), -20.0f, 20.0f),
          skin_clamp(0.82f * (reference.mean_b - source.mean_b), -20.0f, 20.0f)};
}

bool is_negligible_lab_shift(const RegionShift& shift) {
  return std::abs(shift.dl) < 0.35f && std::abs(shift.da) < 0.5f && std::abs(shift.db) < 0.5f;
}

Rgb8Image lab_harmonize(const Rgb8Image& source, const Rgb8Image& reference, std::span<const float> mask) {
  log_debug(kFaceCompositeLogModule, "[ogp] BiSeNet 和谐不可用，回退 Lab 低频对齐");
  require_harmonize_sizes(source, reference, mask);
  const LabWeightedStats s = weighted_skin_lab_stats(source, mask);
  const LabWeightedStats r = weighted_skin_lab_stats(reference, mask);
  if (s.total_weight < kMinSkinWeight || r.total_weight < kMinSkinWeight) return source;
  const RegionShift shift = fallback_lab_shift(s, r);
  if (is_negligible_lab_shift(shift)) return source;
  return apply_lab_shift_planes(source, mask, fallback_shift_planes(source, mask, shift));
}

}  // namespace engine
