/*
 * Strengthens or softens local contrast by comparing each pixel's luminance with a box mean around
 * it. apply_clarity fills a luminance plane, blurs it, then turns each pair of values into one
 * ratio that multiplies all three channels. The plane must be complete before the blur, and the
 * blur before the image is rewritten.
 */
#include "portrait_retouching/color_grading/clarity.h"

#include <algorithm>
#include <span>
#include <vector>

#include "portrait_retouching/color_grading/detail_filters.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

constexpr float kClarityBound = 1.55f;

float clarity_luminance_scale(float l, float lb, float amount) {
  const float lc = std::max(l, 1e-9f);
  const float t = std::clamp(l / (l + 0.35f), 0.0f, 1.0f);
  // Peaks at 1 where l = 0.35 and fades towards black and highlights: l = 0.05 gives t = 0.125 and
  // weight 0.4375.
  const float weight = 4.0f * t * (1.0f - t);
  const float l2 = std::max(l + (l - lb) * amount * weight, 0.000001f);
  // Returns a ratio, not a luminance; the floor in lc keeps the division defined for black pixels.
  return std::clamp(l2, lc / kClarityBound, lc * kClarityBound) / lc;
}

}  // namespace

uint32_t clarity_radius(uint32_t width, uint32_t height) {
  // A 4000 x 3000 image gives 120, 1000 x 800 gives 32, and 200 x 200 is raised from 8 to 12.
  return std::clamp<uint32_t>(std::min(width, height) / 25, 12, 120);
}

WorkingRgb apply_clarity(WorkingRgb image, float clarity) {
  const std::size_t count = std::size_t{image.width} * image.height;
  const auto luminance = advised_scratch<float>(count);
  grading_for_each_index(count, [&](std::size_t i) {
    luminance[i] = grading_luminance(image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]);
  });
  const std::vector<float> blurred = box_mean_separable(std::span<const float>(luminance.get(), count), count,
                                                        image.width, image.height,
                                                        clarity_radius(image.width, image.height));
  const float amount = clarity * 0.8f;
  // Each pixel reads only its own channels and its own luminance, so the image is rewritten where it lies.
  grading_for_each_index(count, [&](std::size_t i) {
    const float s = clarity_luminance_scale(luminance[i], blurred[i], amount);
    for (std::size_t c = 0; c < 3; ++c) image.data[3 * i + c] = grading_zero_clamp(image.data[3 * i + c] * s);
  });
  return image;
}

}  // namespace engine
