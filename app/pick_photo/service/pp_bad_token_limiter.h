// Slows sources that guess tokens: bad-token answers are counted per source network (an IPv6 /64, an
// IPv4 address), and a source with 20 of them within a minute is refused for the next minute: a token of
// its that does not validate is then answered "too many, retry after" rather than "invalid". A valid token
// is never refused (the other devices of a guesser's home network keep their links). Memory is
// bounded: a source whose failures and refusal have run out is forgotten, and beyond 4,096 sources the
// oldest go first. Single-threaded.
#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "app_export.h"

class AppClock;

class APP_EXPORT PpBadTokenLimiter {
 public:
  static constexpr int kFailuresAllowed = 20;
  static constexpr std::int64_t kWindowMs = 60'000;
  static constexpr std::size_t kSourcesKept = 4096;

  explicit PpBadTokenLimiter(std::shared_ptr<AppClock> clock) : _clock(std::move(clock)) {}

  // How long the source stays refused from now; 0 when it is not.
  std::int64_t refusedForMs(const QHostAddress& peer);
  bool isRefused(const QHostAddress& peer) { return refusedForMs(peer) > 0; }
  // A Retry-After in whole seconds for a refusal of `refusedForMs`, at least 1.
  static std::int64_t retryAfterSeconds(std::int64_t refusedForMs) { return std::max<std::int64_t>(1, (refusedForMs + 999) / 1000); }
  void recordFailure(const QHostAddress& peer);

  // The network a peer is counted under.
  static QByteArray sourceOf(const QHostAddress& peer);

 private:
  struct Source {
    std::deque<std::int64_t> failuresMs;
    std::int64_t refusedUntilMs = 0;
    std::int64_t lastSeenMs = 0;
  };
  void forgetExpired(std::int64_t nowMs);

  std::shared_ptr<AppClock> _clock;
  std::map<QByteArray, Source> _sources;
};
