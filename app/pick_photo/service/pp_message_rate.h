// The rate a pick connection may send at: 20 messages a second with bursts of 100 (a token bucket). A
// message beyond it is dropped unanswered; a connection that keeps sending beyond it for 10 seconds (no
// second without a dropped message) is to be closed. Times come from the caller's monotonic clock.
#pragma once

#include <cstdint>
#include <optional>

#include "app_export.h"

class APP_EXPORT PpMessageRate {
 public:
  static constexpr double kPerSecond = 20.0;
  static constexpr double kBurst = 100.0;
  static constexpr std::int64_t kCalmMs = 1'000;
  static constexpr std::int64_t kOverLimitMs = 10'000;

  enum class Verdict { Handle, Drop, Close };

  explicit PpMessageRate(std::int64_t nowMs) : _lastRefillMs(nowMs) {}

  Verdict onMessage(std::int64_t nowMs);

 private:
  double _tokens = kBurst;
  std::int64_t _lastRefillMs;
  std::optional<std::int64_t> _overSinceMs;
  std::int64_t _lastDropMs = 0;
};
