// An engine result a benchmark cannot go on without: its value, or an exception naming the step.
#pragma once

#include <expected>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/engine_error.h"

namespace bench {

template <class T>
T must(std::expected<T, engine::EngineError> value, const char* what) {
  if (!value) throw std::runtime_error(std::string(what) + ": " + value.error().message);
  return std::move(*value);
}

inline void must(std::expected<void, engine::EngineError> value, const char* what) {
  if (!value) throw std::runtime_error(std::string(what) + ": " + value.error().message);
}

}  // namespace bench
