// The subject map of a photo from the saliency model (model id "saliency", 320 × 320 input).
#pragma once

#include <expected>
#include <string_view>

#include "face/saliency/saliency_map.h"
#include "image/decoded_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kSaliencyModelId = "saliency";

// The photo (any layout) brought to working size with the triangle filter, letterboxed into the model
// input, run by the model-run sequence and sampled back: a map of the working size. Errors: the coded
// inference error, "图片尺寸非法: {}x{}" for an empty photo, the output-length text of the sampling.
std::expected<SaliencyMap, EngineError> run_saliency(const SlotModel& model, const DecodedImage& photo);

}  // namespace engine
