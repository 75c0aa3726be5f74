// A server clock that stands still until the test moves it; read from the listeners' threads.
#pragma once

#include <atomic>

#include "server/http/server_clock.h"

namespace server_test {

class ManualServerClock final : public ServerClock {
 public:
  std::int64_t nowMs() const override { return _now.load(); }
  void advanceBy(std::int64_t ms) { _now += ms; }

 private:
  std::atomic<std::int64_t> _now{1'000'000};
};

}  // namespace server_test
