/*
 * Cleans and sharpens the image in up to three steps: luminance-guided noise reduction, colour
 * noise reduction, then sharpening. Small functions first translate sliders into radii, thresholds
 * and strengths, and apply_detail passes the image from one step to the next by move. Each step
 * copies what it needs into separate planes before it overwrites pixels, because its filters read
 * neighbours that must still hold the old values. Sharpening comes last, so it works on luminance
 * already cleaned of noise.
 */
#include "portrait_retouching/color_grading/detail.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "portrait_retouching/color_grading/detail_filters.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// Equal to 0.5 / (1 - 0.0000857) and 0.5 / (1 - 0.2880402), the blue and red luminance weights
// used in reduce_colour_noise. They bring the differences to about -0.5..0.5 for samples in 0..1,
// and must change along with those weights.
constexpr float kCbScale = 0.50004286f;
constexpr float kCrScale = 0.70228678f;
constexpr float kSampleScale = 255.0f;
constexpr float kThresholdFloor = 0.5f;

// Nearest integer, halves away from zero.
uint32_t nearest_count(float v) { return static_cast<uint32_t>(std::max(std::round(v), 0.0f)); }

// Widened before multiplying so that large images do not overflow 32 bits.
std::size_t detail_pixel_count(const WorkingRgb& image) { return std::size_t{image.width} * image.height; }

// Written in full, in parallel, so fresh storage is not zero-filled first.
std::unique_ptr<float[]> detail_luminance_plane(const WorkingRgb& image) {
  auto plane = advised_scratch<float>(detail_pixel_count(image));
  grading_for_each_index(detail_pixel_count(image), [&](std::size_t i) {
    plane[i] = grading_luminance(image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]);
  });
  return plane;
}

// The span only borrows the plane, so the owning pointer must outlive it.
std::span<const float> plane_span(const std::unique_ptr<float[]>& plane, std::size_t count) {
  return {plane.get(), count};
}

}  // namespace

NoiseReductionSettings noise_reduction_settings(const RetouchParams& p) {
  NoiseReductionSettings s;
  // An amount of 0.5 gives radius 5, and 1 gives 8.
  s.radius = nearest_count(2.0f + 6.0f * p.noise_reduction);
  // More detail means a smaller eps, so the guided filter preserves weaker edges: 2000 / 65025
  // (about 0.031) at detail 0, 200 / 65025 (about 0.003) at detail 1.
  s.eps = (200.0f + 1800.0f * (1.0f - p.nr_detail)) / (kSampleScale * kSampleScale);
  s.strength = p.noise_reduction;
  s.mix_back = grading_active(p.nr_contrast);
  // Share of the unfiltered channel blended back: contrast -1 gives 0 and +1 gives 1, which
  // restores the input completely. At neutral contrast this would be 0.5, but mix_back is then
  // false and the value goes unused.
  s.mix = (p.nr_contrast + 1.0f) * 0.5f;
  return s;
}

ColourNoiseSettings colour_noise_settings(const RetouchParams& p) {
  // In the order radius, passes, detail. An amount of 0.5 gives radius 7, and smoothness from 0 to
  // 1 gives one to three passes.
  return {nearest_count(2.0f + 10.0f * p.color_noise_reduction), nearest_count(1.0f + 2.0f * p.cnr_smoothness),
          p.cnr_detail};
}

SharpenSettings sharpen_settings(const RetouchParams& p, GradingFormulas formulas) {
  SharpenSettings s;
  // A slider value of 0.5 gives 1, 1.5 gives 3, and 3 gives 6, the upper limit.
  s.radius = std::clamp<uint32_t>(nearest_count((p.sharpen_radius - 0.5f) * 2.0f + 1.0f), 1, 6);
  const float threshold = 16.0f * (1.0f - p.sharpen_detail);
  // Thresholds of 0.5 or less on the 0..255 scale switch the gate off, which happens from
  // sharpen_detail = 0.96875 upwards.
  s.threshold = threshold > kThresholdFloor ? threshold / kSampleScale : 0.0f;
  s.strength = 1.5f * p.sharpen_amount;
  s.blur_passes = formulas == GradingFormulas::gpu ? 1 : 2;
  return s;
}

WorkingRgb reduce_noise(WorkingRgb image, const NoiseReductionSettings& s) {
  const std::size_t count = detail_pixel_count(image);
  const auto guide_storage = detail_luminance_plane(image);
  const std::span<const float> guide = plane_span(guide_storage, count);
  // These means depend on the guide alone, so they are computed once and reused for all three
  // channels.
  const GuideWindowMeans means = guide_window_means(guide, image.width, image.height, s.radius);
  // One scratch set and one pair of planes serve the three channels; a channel is copied out before
  // it is rewritten, and the guide was taken before any was.
  const GuidedFilterScratch scratch(count);
  const auto plane_storage = advised_scratch<float>(count);
  const std::span<float> plane(plane_storage.get(), count);
  for (std::size_t channel = 0; channel < 3; ++channel) {
    grading_for_each_index(count, [&](std::size_t i) { plane[i] = image.data[3 * i + channel]; });
    // The filter's output is mixed in as it is formed, not kept as a plane of its own.
    const GuidedCoefficientMeans coefficients =
        guided_coefficient_means(means, guide, plane, image.width, image.height, s.eps, s.radius, scratch);
    grading_for_each_index(count, [&](std::size_t i) {
      const float filtered = guided_output_at(coefficients, guide, i);
      // plane still holds the channel's original value, so strength 0 returns the input and 1 the
      // fully filtered value.
      float v = plane[i] + (filtered - plane[i]) * s.strength;
      if (s.mix_back) v = v * (1.0f - s.mix) + plane[i] * s.mix;
      image.data[3 * i + channel] = grading_zero_clamp(v);
    });
  }
  return image;
}

WorkingRgb reduce_colour_noise(WorkingRgb image, const ColourNoiseSettings& s) {
  const std::size_t count = detail_pixel_count(image);
  const auto luminance = detail_luminance_plane(image);
  std::vector<float> cb = zeroed_vector<float>(count);
  std::vector<float> cr = zeroed_vector<float>(count);
  // Both difference planes are filled before any pixel changes, since the box means read
  // neighbouring values.
  grading_for_each_index(count, [&](std::size_t i) {
    cb[i] = (image.data[3 * i + 2] - luminance[i]) * kCbScale;
    cr[i] = (image.data[3 * i] - luminance[i]) * kCrScale;
  });
  const std::vector<float> cb_smooth = box_mean_repeated(cb, count, image.width, image.height, s.radius, s.passes);
  const std::vector<float> cr_smooth = box_mean_repeated(cr, count, image.width, image.height, s.radius, s.passes);
  grading_for_each_index(count, [&](std::size_t i) {
    // Detail 1 keeps the original colour difference, noise included; 0 takes the smoothed one
    // entirely.
    const float cb2 = cb[i] * s.detail + cb_smooth[i] * (1.0f - s.detail);
    const float cr2 = cr[i] * s.detail + cr_smooth[i] * (1.0f - s.detail);
    const float y = luminance[i];
    const float r = grading_zero_clamp(y + cr2 / kCrScale);
    const float b = grading_zero_clamp(y + cb2 / kCbScale);
    image.data[3 * i] = r;
    // Solves the weighted luminance sum for green, using red and blue after their clamp. The pixel
    // therefore keeps its luminance y unless green itself is clamped at 0.
    image.data[3 * i + 1] = grading_zero_clamp((y - 0.2880402f * r - 0.0000857f * b) / 0.7118741f);
    image.data[3 * i + 2] = b;
  });
  return image;
}

WorkingRgb sharpen(WorkingRgb image, const SharpenSettings& s) {
  const std::size_t count = detail_pixel_count(image);
  const auto luminance = detail_luminance_plane(image);
  const auto blurred = advised_scratch<float>(count);
  box_mean_repeated_into(plane_span(luminance, count), count, image.width, image.height, s.radius, s.blur_passes,
                         blurred.get());
  grading_for_each_index(count, [&](std::size_t i) {
    float diff = luminance[i] - blurred[i];
    if (s.threshold > 0.0f) {
      const float t = std::fabs(diff) / s.threshold;
      // Differences below the threshold shrink by a smooth step: at half the threshold t = 0.5 and
      // half the difference remains. The factor reaches 1 at t = 1, so there is no jump where the
      // gate ends.
      if (t < 1.0f) diff = diff * t * t * (3.0f - 2.0f * t);
    }
    const float delta = diff * s.strength;
    // Adding the same amount to each channel leaves the differences between them unchanged, apart
    // from channels clamped at 0, so sharpening adds little colour fringing.
    for (std::size_t c = 0; c < 3; ++c) image.data[3 * i + c] = grading_zero_clamp(image.data[3 * i + c] + delta);
  });
  return image;
}

bool detail_active(const RetouchParams& params) {
  return grading_active(params.noise_reduction) || grading_active(params.color_noise_reduction) ||
         grading_active(params.sharpen_amount);
}

WorkingRgb apply_detail(WorkingRgb image, const RetouchParams& params, GradingFormulas formulas) {
  // Each step reads the previous step's complete output.
  if (grading_positive(params.noise_reduction)) {
    // Moving hands over the pixel buffer instead of copying it; the result is assigned back before
    // image is read again.
    image = reduce_noise(std::move(image), noise_reduction_settings(params));
  }
  if (grading_positive(params.color_noise_reduction)) {
    image = reduce_colour_noise(std::move(image), colour_noise_settings(params));
  }
  if (grading_positive(params.sharpen_amount)) image = sharpen(std::move(image), sharpen_settings(params, formulas));
  return image;
}

}  // namespace engine
