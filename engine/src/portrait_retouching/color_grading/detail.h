// Noise reduction, colour noise reduction and unsharp-mask sharpening on the linear working image. The
// regularisation and the threshold are taken on the 0..255 scale and brought to the 0..1 samples
// (eps / 255², threshold / 255), so the CPU and the GPU's ×255 planes agree and the detail sliders act.
#pragma once

#include <cstdint>

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_formulas.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

struct NoiseReductionSettings {
  uint32_t radius = 2;
  float eps = 0.0f;  // on 0..1 samples
  float strength = 0.0f;
  bool mix_back = false;
  float mix = 0.0f;
};
NoiseReductionSettings noise_reduction_settings(const RetouchParams& params);

struct ColourNoiseSettings {
  uint32_t radius = 2;
  uint32_t passes = 1;
  float detail = 0.0f;
};
ColourNoiseSettings colour_noise_settings(const RetouchParams& params);

struct SharpenSettings {
  uint32_t radius = 1;
  float threshold = 0.0f;  // on 0..1 samples; 0 when the mask is off
  float strength = 0.0f;
  uint32_t blur_passes = 2;  // the GPU blurs once
};
SharpenSettings sharpen_settings(const RetouchParams& params, GradingFormulas formulas = GradingFormulas::cpu);

// Each step rewrites the image it is given once it has read what it needs from it, so a caller that hands
// over its own image saves a copy.
// Each channel through the guided filter with the luminance as guide, mixed by the amount.
WorkingRgb reduce_noise(WorkingRgb image, const NoiseReductionSettings& settings);
// The colour differences Cb and Cr smoothed by repeated box means, mixed back by the detail.
WorkingRgb reduce_colour_noise(WorkingRgb image, const ColourNoiseSettings& settings);
// The luminance's difference to its blur, softly gated below the threshold, added to all three channels.
WorkingRgb sharpen(WorkingRgb image, const SharpenSettings& settings);

// Any of noise reduction, colour noise reduction and sharpening above 1e-5 in magnitude.
bool detail_active(const RetouchParams& params);
// The three in order, each under its own positive test.
WorkingRgb apply_detail(WorkingRgb image, const RetouchParams& params,
                        GradingFormulas formulas = GradingFormulas::cpu);

}  // namespace engine
