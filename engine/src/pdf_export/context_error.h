// An error put in the context of the step that met it.
#pragma once

#include <iterator>
#include <string>
#include <utility>

#include "runtime/engine_error.h"

namespace engine {

// `message` over the cause: the cause's message and its own causes follow as the causes.
inline EngineError error_in_context(std::string message, EngineError cause) {
  EngineError error{std::move(message), {std::move(cause.message)}};
  error.causes.insert(error.causes.end(), std::make_move_iterator(cause.causes.begin()),
                      std::make_move_iterator(cause.causes.end()));
  return error;
}

}  // namespace engine
