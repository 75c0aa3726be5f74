// Small pieces of the face batch jobs' log lines.
#pragma once

#include <chrono>
#include <string>

#include <fmt/format.h>

namespace engine {

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An optional switch as the log shows it: "Some(v)" or "None".
template <class T>
std::string optional_text(const T& value) {
  return value ? fmt::format("Some({})", *value) : "None";
}

}  // namespace engine
