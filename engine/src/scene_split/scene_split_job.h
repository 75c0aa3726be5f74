// The scene split of a person's photos (bridge functions fcSceneSplitWithProgress and
// fcTakeSceneSplitLabels): one DINOv2 embedding per photo, density clustering, labels held for a take.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

std::expected<void, EngineError> fc_scene_split_with_progress(const std::string& onnx_file,
                                                              const std::optional<std::string>& saliency_onnx_file,
                                                              uint32_t scene_split_mode, double sensitivity,
                                                              const std::vector<std::string>& image_paths,
                                                              ProgressSinkOf<bridge::ClusterProgress> sink);

std::expected<std::vector<int32_t>, EngineError> fc_take_scene_split_labels();

}  // namespace engine
