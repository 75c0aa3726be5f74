// One photo of a scene split turned into the 1 × 3 × 224 × 224 input of the DINOv2 scene model.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "models/preprocess_budget/decode_memory_gate.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

inline constexpr uint32_t kSceneInputSide = 224;
inline constexpr uint32_t kSceneDecodeLongSide = 1280;

enum class SceneSplitMode : uint32_t { whole = 0, background = 1, subject = 2 };

struct SceneInputContext {
  std::span<const std::string> paths;
  SharedDecodeMemoryGate gate;
  SceneSplitMode mode = SceneSplitMode::whole;
  std::shared_ptr<SlotModel> saliency;  // background and subject modes only
  std::atomic<uint64_t>* finished = nullptr;
  const ProgressSink* sink = nullptr;
};

struct PreparedSceneInput {
  size_t index = 0;
  std::vector<float> tensor;  // planar R, G, B, ImageNet-normalised
};

std::expected<PreparedSceneInput, EngineError> prepare_scene_input(size_t index, const SceneInputContext& context);

}  // namespace engine
