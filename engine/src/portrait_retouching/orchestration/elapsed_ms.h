// Whole milliseconds since a start on the monotonic clock, for the sessions' and the export's timing lines.
#pragma once

#include <chrono>

namespace engine {

class ElapsedMs {
 public:
  long long count() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace engine
