// The per-region face harmonisation: face-parsing labels of both crops, a Lab shift per facial region
// (skin, brows, eyes, nose, mouth, lips), spread as a smooth field inside the blend mask. Falls back to
// lab_harmonize when the parsing model is missing, fails, or no region can be measured.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "image/rgb8_image.h"
#include "optimal_group_photo/ogp_face_composite/lab_shift_field.h"

namespace engine {

// Skin, the brows, the eyes, nose, mouth interior, upper and lower lip, in the parsing model's numbering.
inline constexpr std::array<uint8_t, 9> kHarmonizeRegionLabels{1, 2, 3, 4, 5, 10, 11, 12, 13};

struct LabRegionStats {
  uint64_t count = 0;
  float mean_l = 0;
  float mean_a = 0;
  float mean_b = 0;
};

// Mean Lab of the pixels with mask ≥ 0.08 and the given label; label map and mask of 262,144 values.
LabRegionStats region_lab_stats(const Rgb8Image& image, std::span<const uint8_t> labels, uint8_t label,
                                std::span<const float> mask);

// The stored shift of every measurable region, by label.
std::map<uint8_t, RegionShift> region_shifts(const Rgb8Image& source, std::span<const uint8_t> source_labels,
                                             const Rgb8Image& reference, std::span<const uint8_t> reference_labels,
                                             std::span<const float> mask);

// The region path on given label maps; nothing when no region could be measured.
std::optional<Rgb8Image> harmonize_by_regions(const Rgb8Image& source, std::span<const uint8_t> source_labels,
                                              const Rgb8Image& reference, std::span<const uint8_t> reference_labels,
                                              std::span<const float> mask);

// `source` recoloured towards `reference` under the blend mask. Both 512 × 512, mask 262,144 values.
Rgb8Image parsing_harmonize(const Rgb8Image& source, const Rgb8Image& reference, std::span<const float> mask);

}  // namespace engine
