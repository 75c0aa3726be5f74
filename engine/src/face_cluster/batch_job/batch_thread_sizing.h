// The size of a face batch job's preparation pool (and its channel's capacity).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

struct BatchThreadSizing {
  bool gpu = false;
  uint32_t pool_size = 1;
  std::string_view mode() const { return gpu ? "GPU" : "CPU"; }
};

// From the GPU switch and the processors; with info logging on, logs the sizing with the memory budget.
BatchThreadSizing size_batch_threads();
// The same sizing for the target-person job, whose log line names the pool size alone.
BatchThreadSizing size_target_person_threads();

}  // namespace engine
