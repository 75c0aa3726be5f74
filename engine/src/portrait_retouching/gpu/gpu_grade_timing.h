// Whole milliseconds since a mark, for the grading chain's timing lines.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

inline int64_t grade_ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace engine
