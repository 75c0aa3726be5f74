/*
 * Each message first refills the bucket for the time passed, then spends a token or counts as
 * dropped.
 */
#include "pick_photo/service/pp_message_rate.h"

#include <algorithm>

PpMessageRate::Verdict PpMessageRate::onMessage(std::int64_t nowMs) {
  const std::int64_t elapsed = std::max<std::int64_t>(0, nowMs - _lastRefillMs);
  // 250 ms give back 250 * 20 / 1000 = 5 tokens.
  _tokens = std::min(kBurst, _tokens + static_cast<double>(elapsed) * kPerSecond / 1000.0);
  _lastRefillMs = nowMs;
  if (_overSinceMs && nowMs - _lastDropMs >= kCalmMs) _overSinceMs.reset();
  if (_tokens >= 1.0) {
    _tokens -= 1.0;
    return Verdict::Handle;
  }
  if (!_overSinceMs) _overSinceMs = nowMs;
  _lastDropMs = nowMs;
  return nowMs - *_overSinceMs >= kOverLimitMs ? Verdict::Close : Verdict::Drop;
}
