// SCENE_SPLIT_RESULT: the labels of the last successful scene split until they are taken. A poisoned lock
// is not taken over.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

std::expected<void, EngineError> store_scene_split_labels(std::vector<int32_t> labels);
std::expected<std::vector<int32_t>, EngineError> take_scene_split_labels();

}  // namespace engine
