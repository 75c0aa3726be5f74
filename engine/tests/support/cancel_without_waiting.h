// A cancel request that does not wait for the tasks it marks: the clock jumps past the time-out on its
// second reading, so the request returns at once while the tasks still run.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "runtime/face_task_registry.h"

namespace engine::testing {

// Marks every running task of the type; answers the milliseconds the cancel reports (0 when nothing ran).
inline uint64_t cancel_tasks_without_waiting(std::string_view task_type) {
  class JumpingClock final : public CancelWaitClock {
   public:
    std::chrono::steady_clock::time_point now() override {
      return std::chrono::steady_clock::time_point(std::chrono::seconds(readings_++ == 0 ? 0 : 10));
    }
    void sleep_for(std::chrono::milliseconds) override {}

   private:
    int readings_ = 0;
  } clock;
  return cancel_tasks_of_type(task_type, clock);
}

}  // namespace engine::testing
