// The lens corrections of the grading chain on the GPU: distortion, vignette and defringe, each when its
// control is on, recorded in that order.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "gpu/pipeline_set.h"
#include "portrait_retouching/gpu/gpu_grade_recorder.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

bool gpu_distortion_on(const RetouchParams& params);
bool gpu_vignette_on(const RetouchParams& params);
bool gpu_defringe_on(const RetouchParams& params);

// "distortion 不可用", "vignette 不可用" or "defringe 不可用" for the first requested correction whose
// pipeline is missing.
std::optional<std::string> missing_lens_pipeline(const GpuPipelineSet& pipelines, const RetouchParams& params);

// The distortion pass's uniform: size, padding, centre, half diagonal, k, zoom, padding.
std::array<uint32_t, 12> distortion_uniform(uint32_t width, uint32_t height, const RetouchParams& params);

void record_lens_passes(GradeRecorder& recorder, const RetouchParams& params);

}  // namespace engine
