// Small pieces of the face batch jobs' log lines.
#pragma once

#include <string>

#include <fmt/format.h>

#include "runtime/seconds_since.h"

namespace engine {

// An optional switch as the log shows it: "Some(v)" or "None".
template <class T>
std::string optional_text(const T& value) {
  return value ? fmt::format("Some({})", *value) : "None";
}

}  // namespace engine
