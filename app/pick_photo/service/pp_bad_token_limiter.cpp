/*
 * Keeps one record per source network, timed on the monotonic clock; recording a failure first
 * trims the map, which bounds it.
 */
#include "pick_photo/service/pp_bad_token_limiter.h"

#include <algorithm>

#include "utils/app_clock.h"

QByteArray PpBadTokenLimiter::sourceOf(const QHostAddress& peer) {
  bool isV4 = false;
  const quint32 v4 = peer.toIPv4Address(&isV4);
  if (isV4) return "4:" + QByteArray::number(v4);
  const Q_IPV6ADDR v6 = peer.toIPv6Address();
  // The first 8 of the 16 bytes are the /64 prefix, so addresses differing only in the lower half
  // share a record.
  return "6:" + QByteArray(reinterpret_cast<const char*>(v6.c), 8).toHex();
}

std::int64_t PpBadTokenLimiter::refusedForMs(const QHostAddress& peer) {
  const auto found = _sources.find(sourceOf(peer));
  if (found == _sources.end()) return 0;
  return std::max<std::int64_t>(0, found->second.refusedUntilMs - _clock->monotonicMs());
}

void PpBadTokenLimiter::recordFailure(const QHostAddress& peer) {
  const std::int64_t now = _clock->monotonicMs();
  forgetExpired(now);
  Source& source = _sources[sourceOf(peer)];
  source.lastSeenMs = now;
  source.failuresMs.push_back(now);
  while (now - source.failuresMs.front() >= kWindowMs) source.failuresMs.pop_front();
  if (static_cast<int>(source.failuresMs.size()) >= kFailuresAllowed) {
    source.refusedUntilMs = now + kWindowMs;
    // Failures during a refusal count from zero again; another 20 within a minute extend it.
    source.failuresMs.clear();
  }
}

void PpBadTokenLimiter::forgetExpired(std::int64_t nowMs) {
  std::erase_if(_sources, [nowMs](const auto& entry) {
    const Source& source = entry.second;
    return nowMs >= source.refusedUntilMs && nowMs - source.lastSeenMs >= kWindowMs;
  });
  // Runs before the insertion, hence `>=`: at 4,096 records the one seen longest ago makes room.
  while (_sources.size() >= kSourcesKept) {
    const auto oldest = std::min_element(_sources.begin(), _sources.end(), [](const auto& a, const auto& b) {
      return a.second.lastSeenMs < b.second.lastSeenMs;
    });
    _sources.erase(oldest);
  }
}
