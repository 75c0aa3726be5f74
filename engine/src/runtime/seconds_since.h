// Seconds passed since a steady-clock start, as the face jobs' timing logs print them.
#pragma once

#include <chrono>

namespace engine {

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace engine
