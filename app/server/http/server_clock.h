// The time the listeners' deadlines are measured on, read from their network threads; tests drive it by hand.
#pragma once

#include <cstdint>
#include <memory>

#include "app_export.h"

class APP_EXPORT ServerClock {
 public:
  virtual ~ServerClock();
  // Milliseconds on a clock that never goes back. Safe from any thread.
  virtual std::int64_t nowMs() const = 0;
};

APP_EXPORT std::shared_ptr<const ServerClock> steadyServerClock();
