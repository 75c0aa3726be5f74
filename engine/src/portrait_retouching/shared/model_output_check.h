// Guards the reads of a model's output: a result shorter than its contract ends the step with the model's
// inference error instead of being read past its end.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string_view>

#include "runtime/engine_error.h"

namespace engine {

// Nothing when `values` holds at least `needed` values; else the coded inference error of `model_id`
// naming both lengths.
std::expected<void, EngineError> require_model_output(std::string_view model_id, std::span<const float> values,
                                                      std::size_t needed);

}  // namespace engine
