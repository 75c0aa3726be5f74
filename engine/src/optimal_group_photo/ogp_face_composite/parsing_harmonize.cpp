/*
 * Recolours a face crop region by region, using label maps of the source and the reference. Each
 * region's mean Lab is compared between the two crops to give a limited shift, and the shifts are
 * mixed per pixel through blurred region planes into one smooth field. The field follows the
 * source's labels, while the reference's labels serve only for measuring. parsing_harmonize runs
 * the model on both crops and turns to lab_harmonize whenever a step yields nothing.
 */
#include "optimal_group_photo/ogp_face_composite/parsing_harmonize.h"

#include <stdexcept>

#include "face/parsing/face_parsing_helper.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/fast_fusion/plane_filters_512.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50.h"
#include "optimal_group_photo/ogp_face_composite/lab_harmonize.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// A region with fewer pixels than this is too small for its mean to be used, on either side.
constexpr uint64_t kMinRegionPixels = 28;
constexpr uint8_t kMouthInteriorLabel = 11;
constexpr uint8_t kSkinLabel = 1;

struct RegionWeights {
  float chroma, lightness;
};

// Labels count from 1, so label 10 reads entry 9: chroma 0.88, lightness 0.38. The mouth interior,
// label 11, has the smallest weights and so the smallest stored shift for a given difference.
// Labels outside 1..13 get the same pair as entries 6 to 9.
RegionWeights region_weights(uint8_t label) {
  static constexpr std::array<RegionWeights, 13> kWeights{{{0.92f, 0.42f},
                                                           {0.86f, 0.36f},
                                                           {0.86f, 0.36f},
                                                           {0.32f, 0.16f},
                                                           {0.32f, 0.16f},
                                                           {0.72f, 0.30f},
                                                           {0.72f, 0.30f},
                                                           {0.72f, 0.30f},
                                                           {0.72f, 0.30f},
                                                           {0.88f, 0.38f},
                                                           {0.14f, 0.10f},
                                                           {0.80f, 0.34f},
                                                           {0.80f, 0.34f}}};
  if (label < 1 || label > 13) return {0.72f, 0.30f};
  return kWeights[label - 1];
}

// Shared by the single-label and the two-lip measurements, which differ only in the pick
// predicate. Every accepted pixel counts equally; the mask only decides whether it takes part.
template <class Pick>
LabRegionStats lab_stats_where(const Rgb8Image& image, std::span<const uint8_t> labels, std::span<const float> mask,
                               Pick pick) {
  double sl = 0, sa = 0, sb = 0;
  uint64_t count = 0;
  for (size_t p = 0; p < kFaceSpacePixels; ++p) {
    // The negated comparison also rejects a NaN mask value.
    if (!(mask[p] >= kHarmonizeMeasuredMask) || !pick(labels[p])) continue;
    const LabD50 lab = srgb8_to_lab_d50(image.pixels.data() + p * 3);
    sl += lab.l;
    sa += lab.a;
    sb += lab.b;
    ++count;
  }
  // Avoids dividing by zero; the count of 0 then fails every minimum-size test.
  if (count == 0) return {};
  const double n = double(count);
  return {count, float(sl / n), float(sa / n), float(sb / n)};
}

float region_clamp(float v, float bound) { return v < -bound ? -bound : (v > bound ? bound : v); }

// Lightness and chroma have separate weights and limits. For skin, an L difference of 40 gives
// 0.42 · 40 = 16.8, cut to 12, while an a difference of 10 gives 9.2 and stays.
RegionShift weighted_region_shift(uint8_t label, const LabRegionStats& s, const LabRegionStats& r) {
  const RegionWeights w = region_weights(label);
  return {region_clamp(w.lightness * (r.mean_l - s.mean_l), 12.0f),
          region_clamp(w.chroma * (r.mean_a - s.mean_a), 22.0f),
          region_clamp(w.chroma * (r.mean_b - s.mean_b), 22.0f)};
}

// The reference side of a region: its own pixels, else (mouth interior) the lips, else the skin.
std::optional<LabRegionStats> reference_region_stats(const Rgb8Image& reference, std::span<const uint8_t> labels,
                                                     std::span<const float> mask, uint8_t label,
                                                     const LabRegionStats& skin) {
  const LabRegionStats own = region_lab_stats(reference, labels, label, mask);
  if (own.count >= kMinRegionPixels) return own;
  // A closed mouth in the reference shows few or no interior pixels. With 5 of them but 300 on the
  // lips, the lips' mean is used before the skin's.
  if (label == kMouthInteriorLabel) {
    const LabRegionStats lips = lab_stats_where(reference, labels, mask, [](uint8_t l) { return l == 12 || l == 13; });
    if (lips.count >= kMinRegionPixels) return lips;
  }
  if (skin.count >= kMinRegionPixels) return skin;
  // Without a usable reference the region gets no shift at all, rather than one towards a zero
  // mean.
  return std::nullopt;
}

// Smoothed 0/1 planes of every region of the source.
std::map<uint8_t, MaskPlane512> source_region_planes(std::span<const uint8_t> labels) {
  std::map<uint8_t, MaskPlane512> planes;
  // Every label gets a plane, even one without a shift, so the planes.at lookup in
  // region_shift_sums cannot throw.
  for (uint8_t label : kHarmonizeRegionLabels) {
    MaskPlane512 plane = zero_plane_512();
    for (size_t p = 0; p < kFaceSpacePixels; ++p) plane[p] = labels[p] == label ? 1.0f : 0.0f;
    // The blur makes neighbouring regions overlap at their borders, where their shifts are then
    // mixed.
    planes.emplace(label, box_blur_plane_512(plane, 7));
  }
  return planes;
}

// sw and zw sum the lightness and chroma weights times coverage; zl, za and zb sum the shifts
// times coverage.
struct ShiftSums {
  float sw = 0, zl = 0, za = 0, zb = 0, zw = 0;
};

ShiftSums region_shift_sums(const std::map<uint8_t, RegionShift>& shifts,
                            const std::map<uint8_t, MaskPlane512>& planes, size_t p) {
  ShiftSums sums;
  for (uint8_t label : kHarmonizeRegionLabels) {
    const auto shift = shifts.find(label);
    // An unmeasured region adds to neither shifts nor weights, so it does not dilute the measured
    // regions overlapping it.
    if (shift == shifts.end()) continue;
    const float m = planes.at(label)[p];
    if (m < 0.01f) continue;
    const RegionWeights w = region_weights(label);
    sums.sw += w.lightness * m;
    sums.zl += shift->second.dl * m;
    sums.za += shift->second.da * m;
    sums.zb += shift->second.db * m;
    sums.zw += w.chroma * m;
  }
  return sums;
}

LabShiftPlanes region_shift_planes(const std::map<uint8_t, RegionShift>& shifts, std::span<const uint8_t> labels,
                                   std::span<const float> mask) {
  const std::map<uint8_t, MaskPlane512> planes = source_region_planes(labels);
  const auto skin = shifts.find(kSkinLabel);
  // Stays zero when the skin has no shift, which leaves pixels away from all measured regions
  // unchanged.
  const RegionShift skin_shift = skin == shifts.end() ? RegionShift{} : skin->second;
  LabShiftPlanes out{zero_plane_512(), zero_plane_512(), zero_plane_512()};
  for (size_t p = 0; p < kFaceSpacePixels; ++p) {
    if (!(mask[p] >= kHarmonizeMeasuredMask)) continue;
    const ShiftSums s = region_shift_sums(shifts, planes, p);
    const float g = harmonize_mask_gain(mask[p]);
    // Too little coverage by measured regions to form a ratio, as on hair or background inside the
    // mask: the skin's shift is used directly.
    if (s.sw < 0.02f && s.zw < 0.02f) {
      out.l[p] = skin_shift.dl * g;
      out.a[p] = skin_shift.da * g;
      out.b[p] = skin_shift.db * g;
    } else {
      // The stored shift already contains the region's weight, and sw contains it again, so it
      // divides out. A pixel wholly inside skin with dl 4.2 gets 4.2 / 0.42 = 10 before the gain.
      // The limit of 12 therefore holds for the stored value, not for this quotient.
      out.l[p] = (s.sw > 0.0001f ? s.zl / s.sw : s.zl) * g;
      out.a[p] = (s.zw > 0.0001f ? s.za / s.zw : s.za) * g;
      out.b[p] = (s.zw > 0.0001f ? s.zb / s.zw : s.zb) * g;
    }
  }
  // A second blur, now over the mixed shifts, softens the steps left at the measured-mask
  // threshold and between mixed and skin-only pixels.
  return {box_blur_plane_512(out.l, 20), box_blur_plane_512(out.a, 20), box_blur_plane_512(out.b, 20)};
}

// A failed parse and a label map that is too short both become nullopt, so the caller needs one
// test. The accepted map is moved out, not copied.
std::optional<FaceLabelMap> parse_crop(SessionSlotCell& slot, const Rgb8Image& crop) {
  auto map = parse_face_regions(slot, crop);
  if (!map || map->labels.size() < kFaceSpacePixels) return std::nullopt;
  return std::move(*map);
}

}  // namespace

LabRegionStats region_lab_stats(const Rgb8Image& image, std::span<const uint8_t> labels, uint8_t label,
                                std::span<const float> mask) {
  return lab_stats_where(image, labels, mask, [label](uint8_t l) { return l == label; });
}

std::map<uint8_t, RegionShift> region_shifts(const Rgb8Image& source, std::span<const uint8_t> source_labels,
                                             const Rgb8Image& reference, std::span<const uint8_t> reference_labels,
                                             std::span<const float> mask) {
  // Measured once before the loop, as it may stand in for any region the reference lacks.
  const LabRegionStats skin = region_lab_stats(reference, reference_labels, kSkinLabel, mask);
  std::map<uint8_t, RegionShift> shifts;
  for (uint8_t label : kHarmonizeRegionLabels) {
    const LabRegionStats s = region_lab_stats(source, source_labels, label, mask);
    // The source has no substitute: a region must be visible there itself to be shifted.
    if (s.count < kMinRegionPixels) continue;
    const auto r = reference_region_stats(reference, reference_labels, mask, label, skin);
    if (r) shifts.emplace(label, weighted_region_shift(label, s, *r));
  }
  return shifts;
}

std::optional<Rgb8Image> harmonize_by_regions(const Rgb8Image& source, std::span<const uint8_t> source_labels,
                                              const Rgb8Image& reference, std::span<const uint8_t> reference_labels,
                                              std::span<const float> mask) {
  require_harmonize_sizes(source, reference, mask);
  // The label maps are indexed up to kFaceSpacePixels without further checks, so short ones must
  // be refused here; longer ones are accepted and their tail ignored.
  if (source_labels.size() < kFaceSpacePixels || reference_labels.size() < kFaceSpacePixels) {
    throw std::logic_error("face harmonisation needs two 512x512 label maps");
  }
  const std::map<uint8_t, RegionShift> shifts =
      region_shifts(source, source_labels, reference, reference_labels, mask);
  // Tested before the planes are built, so the costly blurs are skipped and the caller can choose
  // another method.
  if (shifts.empty()) return std::nullopt;
  Rgb8Image out = apply_lab_shift_planes(source, mask, region_shift_planes(shifts, source_labels, mask));
  log_debug(kFaceCompositeLogModule, "[ogp] 使用 BiSeNet 分区色彩和谐");
  return out;
}

Rgb8Image parsing_harmonize(const Rgb8Image& source, const Rgb8Image& reference, std::span<const float> mask) {
  const auto model = get_loaded_model_as<ModelKind::generic>("face_parsing");
  if (!model) return lab_harmonize(source, reference, mask);
  const auto source_labels = parse_crop(*model, source);
  // Each crop's result is tested before the next step, so a failure on the source saves parsing
  // the reference.
  if (!source_labels) return lab_harmonize(source, reference, mask);
  const auto reference_labels = parse_crop(*model, reference);
  if (!reference_labels) return lab_harmonize(source, reference, mask);
  auto recoloured = harmonize_by_regions(source, source_labels->labels, reference, reference_labels->labels, mask);
  if (!recoloured) return lab_harmonize(source, reference, mask);
  return std::move(*recoloured);
}

}  // namespace engine
