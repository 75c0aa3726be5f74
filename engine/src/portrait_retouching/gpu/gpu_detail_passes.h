// The detail adjustments of the grading chain on the GPU: clarity, luminance noise reduction (a guided
// filter per channel), colour noise reduction and sharpening, with the uniform values derived from the
// retouch values. Each records its passes from the current image into the spare one and swaps.
#pragma once

#include <cstdint>

#include "portrait_retouching/gpu/gpu_grade_recorder.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

struct GpuClarityValues {
  uint32_t radius = 12;
  float amount = 0.0f;
  float midtone_k = 0.35f;
};

struct GpuNoiseReductionValues {
  uint32_t radius = 2;
  float eps = 0.0f;  // on the 0..255 scale
  float strength = 0.0f;
  float contrast_mix = 0.0f;
};

struct GpuColourNoiseValues {
  uint32_t radius = 2;
  uint32_t passes = 1;
  float blend = 0.0f;
};

struct GpuSharpenValues {
  uint32_t radius = 1;
  float strength = 0.0f;
  float threshold = 0.0f;  // on the 0..255 scale; the soft gate acts above 0.5
};

GpuClarityValues gpu_clarity_values(uint32_t width, uint32_t height, const RetouchParams& params);
GpuNoiseReductionValues gpu_noise_reduction_values(const RetouchParams& params);
GpuColourNoiseValues gpu_colour_noise_values(const RetouchParams& params);
GpuSharpenValues gpu_sharpen_values(const RetouchParams& params);

// A horizontal then a vertical box mean from `source` into `target` through `scratch`.
void record_box_blur_hv(GradeRecorder& recorder, const SharedGpuBuffer& source, const SharedGpuBuffer& target,
                        const SharedGpuBuffer& scratch, const SharedGpuBuffer& uniform);

void record_clarity(GradeRecorder& recorder, const GpuClarityValues& values);
void record_noise_reduction(GradeRecorder& recorder, const GpuNoiseReductionValues& values);
void record_colour_noise(GradeRecorder& recorder, const GpuColourNoiseValues& values);
void record_sharpen(GradeRecorder& recorder, const GpuSharpenValues& values);

}  // namespace engine
