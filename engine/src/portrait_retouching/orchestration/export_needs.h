// Which model results a full-resolution export needs for its values, and the steps it leaves out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// From the clamped values; a model runs only when some value would read its result.
InferenceNeeds export_inference_needs(const RetouchParams& params);

// Whether some step of the export reads the faces' caches under the clamped values: stage A's face work,
// the face-shape fields (their mesh points) or eye brightening (its eye masks).
bool export_reads_face_caches(const RetouchParams& params);

// The skipped steps in the log's order ("人脸检测" first); empty when every need is on.
std::vector<std::string_view> skipped_inference_steps(const InferenceNeeds& needs);

// "[cache/export] 推理需求: 全开" or "… 跳过 a、b".
std::string inference_needs_line(const InferenceNeeds& needs);

}  // namespace engine
