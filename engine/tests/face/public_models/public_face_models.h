// The public face models that set-up fits to the model contracts (.deps/public_models), loaded into the
// engine's registry once for a test program, as a fresh install's model host would serve them.
#pragma once

#include <string>

#include "models/registry/loaded_models.h"

namespace engine::testing {

// Where set-up writes the public model of `relative_path`.
std::string public_model_path(const std::string& relative_path);

// Loads the public model of `model_id` at `relative_path` unless it is loaded; a missing file fails the
// test with the set-up step that makes it.
template <ModelKind K>
std::shared_ptr<KindRecordT<K>> public_model(const std::string& model_id, const std::string& relative_path);

}  // namespace engine::testing
