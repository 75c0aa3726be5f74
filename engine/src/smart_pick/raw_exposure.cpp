/*
 * Judges over- and underexposure of linear ProPhoto pixels by how much of the frame is both
 * clipped and flat. The luminance of the pixels gives a 5 × 5 deviation, worked out once and
 * shared by both checks. Each check turns it into a 0/1 mask, reduces the mask to a fraction of
 * large connected patches and compares that with a threshold. The sensitivity level picks the
 * limits, and the two sides may use different levels.
 */
#include "smart_pick/raw_exposure.h"

#include <algorithm>

#include "runtime/logging.h"
#include "smart_pick/smart_pick_log.h"

namespace engine {
namespace {

// Grows with the level: a deviation of 0.0050 is too textured for standard but still flat for
// strong.
float raw_flatness(Sensitivity level) { return by_level(level, 0.0035f, 0.0045f, 0.0056f); }

template <class Clipped>
std::vector<uint8_t> clipped_flat_mask(std::span<const float> rgb, std::span<const float> deviation, float flatness,
                                       Clipped clipped) {
  // The shorter input sets the length, so an empty deviation leads to an empty mask and from there
  // to a fraction of 0.
  const size_t n = std::min(deviation.size(), rgb.size() / 3);
  std::vector<uint8_t> mask(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const float* p = &rgb[i * 3];
    mask[i] = clipped(p[0], p[1], p[2]) && deviation[i] < flatness ? 1 : 0;
  }
  return mask;
}

// The luminance deviations both checks share; empty when the buffer is too short.
std::vector<float> luminance_deviation(std::span<const float> rgb, size_t width, size_t height) {
  const size_t n = width * height;
  if (n == 0 || rgb.size() < 3 * n) return {};
  return local_std_5x5(prophoto_luminance(rgb, n), width, height);
}

// The mask size is the pixel count, so the smallest patch that counts grows with the image.
float clipped_fraction(const std::vector<uint8_t>& mask, size_t width, size_t height, Sensitivity level) {
  if (mask.empty()) return 0;
  return large_component_fraction(mask, width, height, min_patch_size(mask.size(), min_patch_fraction(level)));
}

}  // namespace

std::vector<float> prophoto_luminance(std::span<const float> rgb, size_t pixel_count) {
  std::vector<float> luminance(pixel_count);
  // A triple cut short by the end of the buffer is not read; its luminance stays 0.
  for (size_t i = 0; i < pixel_count && i * 3 + 2 < rgb.size(); ++i) {
    const float* p = &rgb[i * 3];
    // The weights add up to 1, so a neutral pixel keeps its value. Negative sums are raised to 0.
    luminance[i] = std::max(0.2880402f * p[0] + 0.7118741f * p[1] + 0.0000857f * p[2], 0.0f);
  }
  return luminance;
}

float raw_min_clip(Sensitivity level) { return by_level(level, 0.945f, 0.975f, 0.992f); }
float raw_max_clip(Sensitivity level) { return by_level(level, 0.0007f, 0.0011f, 0.0018f); }

std::vector<uint8_t> raw_clipped_high_mask(std::span<const float> rgb, std::span<const float> deviation,
                                           Sensitivity level) {
  const float min_clip = raw_min_clip(level);
  // The smallest channel decides, so a bright colour such as (1.0, 1.0, 0.2) does not count as
  // clipped.
  return clipped_flat_mask(rgb, deviation, raw_flatness(level),
                           [min_clip](float r, float g, float b) { return std::min({r, g, b}) >= min_clip; });
}

std::vector<uint8_t> raw_clipped_low_mask(std::span<const float> rgb, std::span<const float> deviation,
                                          Sensitivity level) {
  const float max_clip = raw_max_clip(level);
  // The largest channel decides here: one channel above the limit keeps a dark pixel out of the
  // mask.
  return clipped_flat_mask(rgb, deviation, raw_flatness(level),
                           [max_clip](float r, float g, float b) { return std::max({r, g, b}) <= max_clip; });
}

ExposureFlags raw_exposure_flags(std::span<const float> rgb, size_t width, size_t height, bool over_enabled,
                                 uint32_t over_sensitivity, bool under_enabled, uint32_t under_sensitivity) {
  ExposureFlags flags;
  if (!over_enabled && !under_enabled) return flags;
  const std::vector<float> deviation = luminance_deviation(rgb, width, height);
  if (over_enabled) {
    const Sensitivity level = sensitivity_level(over_sensitivity);
    const float fraction = clipped_fraction(raw_clipped_high_mask(rgb, deviation, level), width, height, level);
    const float threshold = over_fraction_threshold(level);
    // The comparison includes equality, so the threshold has to be above 0 for an empty mask to
    // leave the flag unset.
    flags.over = fraction >= threshold;
    log_info(kSmartPickRawExposureLogModule, "[smart_pick_exposure_raw] over_frac={:.4f} th={:.4f} min_clip={:.3f} sens={}",
             fraction, threshold, raw_min_clip(level), over_sensitivity);
  }
  if (under_enabled) {
    const Sensitivity level = sensitivity_level(under_sensitivity);
    const float fraction = clipped_fraction(raw_clipped_low_mask(rgb, deviation, level), width, height, level);
    const float threshold = under_fraction_threshold(level);
    flags.under = fraction >= threshold;
    log_info(kSmartPickRawExposureLogModule,
             "[smart_pick_exposure_raw] under_frac={:.4f} th={:.4f} max_clip={:.4f} sens={}", fraction, threshold,
             raw_max_clip(level), under_sensitivity);
  }
  return flags;
}

}  // namespace engine
