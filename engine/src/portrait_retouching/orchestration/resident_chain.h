// The export's skin, teeth, eye and grading work after the Warp stage: one GPU chain that keeps the image
// resident when it can, the CPU steps when it cannot, and the release of the caches grading never reads.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/working_rgb.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// Why the export does not take the resident chain, first reason first: "GPU 不可用", "无 stage_b 肤色参数",
// "预设肤色", "teeth_eyes GPU 不可用"; nothing when it takes it.
std::optional<std::string_view> resident_chain_skip_reason(const RetouchParams& params, bool gpu_available,
                                                           bool teeth_eyes_pipelines);

// One record per valid eye with some brightening, faces in order, left eye first; faces without an eye
// pair and closed eyes give none.
std::vector<ResidentEyeRecord> resident_eye_records(const PipelineContext& context, uint32_t width, uint32_t height,
                                                    float degree);

// Clarity once, the masks, then the GPU chain; any GPU failure falls back to the CPU skin, teeth, eye and
// grading steps from the image after clarity. Fails only when a CPU step fails.
std::expected<WorkingRgb, std::string> run_gpu_resident_chain(PipelineContext& context, WorkingRgb image,
                                                              const RetouchParams& params);

// In an export only: drops the warp fields, both masks, the skin probabilities, the face caches and
// stage A's layers, which grading never reads. A second call drops nothing more.
void release_caches_before_grading(PipelineContext& context);

// The export's grading: the GPU chain when a context is installed, the CPU pipeline otherwise or on its
// failure, each logged with its road. The image is handed over, so that the CPU pipeline rewrites it in
// place of making a second photo-sized image.
WorkingRgb grade_export_image(WorkingRgb image, const RetouchParams& params);

}  // namespace engine
