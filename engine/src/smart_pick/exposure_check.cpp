#include "smart_pick/exposure_check.h"

#include <algorithm>
#include <cmath>

#include "runtime/logging.h"
#include "runtime/saturating_cast.h"
#include "smart_pick/gray_image.h"
#include "smart_pick/raw_exposure.h"
#include "smart_pick/smart_pick_log.h"

namespace engine {
namespace {

constexpr float kMeasuredLongSide = 512.0f;

float bright_level(Sensitivity level) { return by_level(level, 253.0f, 252.0f, 250.0f); }
float dark_level(Sensitivity level) { return by_level(level, 4.0f, 5.0f, 8.0f); }
float flatness(Sensitivity level) { return by_level(level, 1.1f, 1.35f, 1.65f); }

template <class Masked>
std::vector<uint8_t> flat_mask(std::span<const float> luma, std::span<const float> deviation, float flat_below,
                               Masked masked) {
  const size_t n = std::min(luma.size(), deviation.size());
  std::vector<uint8_t> mask(n, 0);
  for (size_t i = 0; i < n; ++i) mask[i] = masked(luma[i]) && deviation[i] < flat_below ? 1 : 0;
  return mask;
}

float patch_fraction(const std::vector<uint8_t>& mask, size_t width, size_t height, Sensitivity level) {
  return large_component_fraction(mask, width, height, min_patch_size(width * height, min_patch_fraction(level)));
}

}  // namespace

std::vector<uint8_t> bright_flat_mask(std::span<const float> luma, std::span<const float> deviation,
                                      Sensitivity level) {
  const float bright = bright_level(level);
  return flat_mask(luma, deviation, flatness(level), [bright](float y) { return y >= bright; });
}

std::vector<uint8_t> dark_flat_mask(std::span<const float> luma, std::span<const float> deviation, Sensitivity level) {
  const float dark = dark_level(level);
  return flat_mask(luma, deviation, flatness(level), [dark](float y) { return y <= dark; });
}

ExposureFlags smart_pick_exposure_check(const DecodedImage& photo, const std::string& path,
                                        const bridge::SpSmartPickAnalysisParams& params) {
  ExposureFlags flags;
  if ((!params.overexposure_enabled && !params.underexposure_enabled) || photo.width == 0 || photo.height == 0) {
    return flags;
  }
  const float scale = std::min(kMeasuredLongSide / static_cast<float>(std::max(photo.width, photo.height)), 1.0f);
  const uint32_t width = std::max(round_u32(static_cast<float>(photo.width) * scale), 1u);
  const uint32_t height = std::max(round_u32(static_cast<float>(photo.height) * scale), 1u);
  const std::vector<float> luma = resized_luma(photo, width, height);
  const std::vector<float> deviation = local_std_5x5(luma, width, height);
  if (params.overexposure_enabled) {
    const Sensitivity level = sensitivity_level(params.overexposure_sensitivity);
    const float fraction = patch_fraction(bright_flat_mask(luma, deviation, level), width, height, level);
    const float threshold = over_fraction_threshold(level);
    flags.over = fraction >= threshold;
    log_info(kSmartPickLogModule, "[smart_pick_exposure_jpg] path={} over_frac={:.4f} th={:.4f} sens={}", path,
             fraction, threshold, params.overexposure_sensitivity);
  }
  if (params.underexposure_enabled) {
    const Sensitivity level = sensitivity_level(params.underexposure_sensitivity);
    const float fraction = patch_fraction(dark_flat_mask(luma, deviation, level), width, height, level);
    const float threshold = under_fraction_threshold(level);
    flags.under = fraction >= threshold;
    log_info(kSmartPickLogModule, "[smart_pick_exposure_jpg] path={} under_frac={:.4f} th={:.4f} sens={}", path,
             fraction, threshold, params.underexposure_sensitivity);
  }
  return flags;
}

ExposureFlags smart_pick_exposure_check(const LinearRgbF32& linear, const bridge::SpSmartPickAnalysisParams& params) {
  return raw_exposure_flags(linear.data, linear.width, linear.height, params.overexposure_enabled,
                            params.overexposure_sensitivity, params.underexposure_enabled,
                            params.underexposure_sensitivity);
}

}  // namespace engine
