/*
 * Flags a photo as over- or underexposed on either of two grounds: enough of it lies in large flat
 * patches at the end of the range, or its tones as a whole are pushed to one end. The 8-bit route
 * shrinks the photo once and derives luma, local deviation and tone spread from that copy, which
 * both checks then share. Each check has its own switch and sensitivity, so one photo can get both
 * flags. The linear route hands its pixels and the same settings to raw_exposure_flags.
 */
#include "smart_pick/exposure_check.h"

#include <algorithm>
#include <cmath>

#include "runtime/logging.h"
#include "runtime/saturating_cast.h"
#include "smart_pick/gray_image.h"
#include "smart_pick/luma_spread.h"
#include "smart_pick/raw_exposure.h"
#include "smart_pick/smart_pick_log.h"

namespace engine {
namespace {

constexpr float kMeasuredLongSide = 512.0f;

// From the first to the last value these limits loosen: the bright level drops, the dark level and
// the allowed deviation rise, so more pixels enter the mask.
float bright_level(Sensitivity level) { return by_level(level, 253.0f, 252.0f, 250.0f); }
float dark_level(Sensitivity level) { return by_level(level, 4.0f, 5.0f, 8.0f); }
float flatness(Sensitivity level) { return by_level(level, 1.1f, 1.35f, 1.65f); }
// A photo exposed too short (long) as a whole: its mean luma at most (at least) the level of the sensitivity,
// and not even its brightest (darkest) 1 % reaching mid-grey. Crushed (blown) patches need not appear, as
// the detail is still there, squeezed into the dark (bright) end.
float dark_mean_level(Sensitivity level) { return by_level(level, 30.0f, 40.0f, 50.0f); }
float bright_mean_level(Sensitivity level) { return by_level(level, 225.0f, 215.0f, 205.0f); }
constexpr float kMidTone = 128.0f;

// With the middle level's 40, a mean of 35 and highlights of 110 count as too short; a night scene
// with the same mean but lamps lifting the highlights to 200 does not.
bool exposed_too_short(const LumaSpread& spread, Sensitivity level) {
  return spread.mean <= dark_mean_level(level) && spread.highlights < kMidTone;
}
// The mirror image: shadows, the darkest 1 %, must lie strictly above mid-grey, so a bright photo
// with some real black in it is not flagged here.
bool exposed_too_long(const LumaSpread& spread, Sensitivity level) {
  return spread.mean >= bright_mean_level(level) && spread.shadows > kMidTone;
}

// Entries are 1 where the luma passes the test and the deviation is strictly below the bound,
// otherwise 0. Spans of unequal length are cut to the shorter one, and the mask takes that length.
template <class Masked>
std::vector<uint8_t> flat_mask(std::span<const float> luma, std::span<const float> deviation, float flat_below,
                               Masked masked) {
  const size_t n = std::min(luma.size(), deviation.size());
  std::vector<uint8_t> mask(n, 0);
  for (size_t i = 0; i < n; ++i) mask[i] = masked(luma[i]) && deviation[i] < flat_below ? 1 : 0;
  return mask;
}

// The smallest patch is taken from the size of the measured copy, not of the original photo, so
// width and height must be those the mask was made with.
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
  // A photo without pixels leaves here, before its long side would become a divisor.
  if ((!params.overexposure_enabled && !params.underexposure_enabled) || photo.width == 0 || photo.height == 0) {
    return flags;
  }
  // Capped at 1, so small photos are not enlarged: 4000 × 3000 gives 0.128 and a copy of 512 ×
  // 384.
  const float scale = std::min(kMeasuredLongSide / static_cast<float>(std::max(photo.width, photo.height)), 1.0f);
  // The lower bound of 1 keeps very narrow photos measurable: a side of 5 beside one of 10000
  // would scale to 0.256 and round to 0.
  const uint32_t width = std::max(round_u32(static_cast<float>(photo.width) * scale), 1u);
  const uint32_t height = std::max(round_u32(static_cast<float>(photo.height) * scale), 1u);
  const std::vector<float> luma = resized_luma(photo, width, height);
  const std::vector<float> deviation = local_std_5x5(luma, width, height);
  const LumaSpread spread = luma_spread(luma);
  if (params.overexposure_enabled) {
    const Sensitivity level = sensitivity_level(params.overexposure_sensitivity);
    const float fraction = patch_fraction(bright_flat_mask(luma, deviation, level), width, height, level);
    const float threshold = over_fraction_threshold(level);
    const bool whole = exposed_too_long(spread, level);
    // Either ground is enough. On a 512 × 384 copy the middle threshold 0.065 needs about 12,780
    // pixels in large patches, while the tone test can flag a photo without a single such patch.
    flags.over = fraction >= threshold || whole;
    log_info(kSmartPickLogModule, "[smart_pick_exposure_jpg] path={} over_frac={:.4f} th={:.4f} sens={}", path,
             fraction, threshold, params.overexposure_sensitivity);
    log_info(kSmartPickLogModule, "[smart_pick_exposure_tone] path={} mean={:.1f} p1={:.1f} 整体过亮={}", path,
             spread.mean, spread.shadows, whole);
  }
  if (params.underexposure_enabled) {
    const Sensitivity level = sensitivity_level(params.underexposure_sensitivity);
    const float fraction = patch_fraction(dark_flat_mask(luma, deviation, level), width, height, level);
    const float threshold = under_fraction_threshold(level);
    const bool whole = exposed_too_short(spread, level);
    flags.under = fraction >= threshold || whole;
    log_info(kSmartPickLogModule, "[smart_pick_exposure_jpg] path={} under_frac={:.4f} th={:.4f} sens={}", path,
             fraction, threshold, params.underexposure_sensitivity);
    log_info(kSmartPickLogModule, "[smart_pick_exposure_tone] path={} mean={:.1f} p99={:.1f} 整体过暗={}", path,
             spread.mean, spread.highlights, whole);
  }
  return flags;
}

ExposureFlags smart_pick_exposure_check(const LinearRgbF32& linear, const bridge::SpSmartPickAnalysisParams& params) {
  return raw_exposure_flags(linear.data, linear.width, linear.height, params.overexposure_enabled,
                            params.overexposure_sensitivity, params.underexposure_enabled,
                            params.underexposure_sensitivity);
}

}  // namespace engine
