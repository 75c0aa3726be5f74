// Rebuilding a model's sessions on the CPU from its recorded source, after its GPU provider failed.
#pragma once

#include <expected>
#include <string_view>

#include "runtime/engine_error.h"

namespace engine {

// The model must already be pinned to the CPU, so that every session built here lands there. The slots
// keep their identity: holders of the model's record see the new sessions.
std::expected<void, EngineError> rebuild_session_on_cpu(std::string_view model_id);

}  // namespace engine
