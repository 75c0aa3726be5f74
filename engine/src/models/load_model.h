// Loading a model by id: from the bundle entry of its relative path, else from its file; its session
// built with the provider policy, wrapped in the record of its kind and registered. Loading an id that is
// already registered is skipped (super_resolution is reloaded when its file changed).
#pragma once

#include <expected>
#include <string>

#include "runtime/engine_error.h"

namespace engine {

std::expected<void, EngineError> load_model_by_id(const std::string& model_id, const std::string& model_path,
                                                  const std::string& relative_path);

// The bridge body: trims the id and the relative path, loads, returns freed memory to the system after a
// success, and codes every failure as a model-load error.
std::expected<void, EngineError> load_model_api(const std::string& model_id, const std::string& model_path,
                                                const std::string& relative_path);

}  // namespace engine
