// The shadows and highlights stage of the GPU grading: the luminance read back, smoothed on the CPU,
// turned into a gain plane from the fitted tone factors and applied.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "portrait_retouching/color_grading/tone_equalizer.h"
#include "portrait_retouching/gpu/gpu_grade_recorder.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// The gain shader's 64-byte uniform: size, the eight weights, σ = √2 and whether they were fitted.
std::array<uint32_t, 16> tone_delta_uniform(uint32_t width, uint32_t height, const ToneEqualizerCurve& curve);

// Submits what is recorded, reads the luminance back and records the gain passes into a new recording.
// A smoothed plane of the wrong length leaves the image as it is. "read_f32 同步失败",
// "read_f32 映射失败: <error>".
std::expected<void, std::string> record_shadows_highlights(GradeRecorder& recorder, const RetouchParams& params);

}  // namespace engine
