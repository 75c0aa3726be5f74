/*
 * Adds one noise value to all three channels of each pixel, in a copy of the image. apply_grain
 * does not call grain_hash but steps the same start value along the row into the shared
 * mix_grain_start, so a change to the start formula belongs in both.
 */
#include "portrait_retouching/color_grading/grain.h"

#include <algorithm>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

constexpr uint32_t kGrainColumnStep = 374761393u;
constexpr uint32_t kGrainRowStep = 668265263u;
constexpr uint32_t kGrainSeed = 1540483477u;  // 0x5BD1E995

// The hash's mixing of its start value x·column step + y·row step + seed.
uint32_t mix_grain_start(uint32_t h) {
  h = (h ^ (h >> 13)) * kGrainSeed;
  return h ^ (h >> 15);
}

}  // namespace

uint32_t grain_hash(uint32_t x, uint32_t y) { return mix_grain_start(x * kGrainColumnStep + y * kGrainRowStep + kGrainSeed); }

// The largest hashes round up to 2^32 as floats, so 1 itself can occur.
float grain_noise(uint32_t hash) { return 2.0f * (static_cast<float>(hash) * 0x1p-32f) - 1.0f; }

bool grain_active(const RetouchParams& params) { return params.grain_amount > 0.00001f; }

WorkingRgb apply_grain(const WorkingRgb& image, float amount) {
  WorkingRgb out{advised_copy(image.data), image.width, image.height};
  const float scale = amount * 0.15f;
  grid_for_each_row(image.height, [&](uint32_t y) {
    float* px = out.data.data() + size_t{y} * image.width * 3;
    // The start value advances by the column step, so no multiplication per pixel.
    uint32_t start = y * kGrainRowStep + kGrainSeed;
    for (uint32_t x = 0; x < image.width; ++x, px += 3, start += kGrainColumnStep) {
      const float lum = grading_luminance(px[0], px[1], px[2]);
      // 4 * lum * (1 - lum) is 1 at lum 0.5, where amount 1 moves a channel by up to 0.15; from
      // lum 1 upwards there is no grain.
      const float noise = grain_noise(mix_grain_start(start)) * scale * 4.0f * lum * std::max(1.0f - lum, 0.0f);
      for (int c = 0; c < 3; ++c) px[c] = grading_zero_clamp(px[c] + noise);
    }
  });
  return out;
}

}  // namespace engine
