/*
 * Supplies the steady clock in milliseconds. Its starting point is arbitrary, so only differences
 * between readings mean anything; the clock object holds no state.
 */
#include "server/http/server_clock.h"

#include <chrono>

namespace {

class SteadyServerClock final : public ServerClock {
 public:
  std::int64_t nowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

ServerClock::~ServerClock() = default;

std::shared_ptr<const ServerClock> steadyServerClock() { return std::make_shared<SteadyServerClock>(); }
