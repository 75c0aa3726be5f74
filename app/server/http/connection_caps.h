// How many connections a listener holds: in all, per source network (an IPv6 /64) and per source address
// (the whole /128). When a cap is full, a newcomer takes the place of the oldest connection that only
// waits for a request (yielding) from a heavier source: the source's own address at the address cap, the
// heaviest address of its network at the network cap, the heaviest network at the total. A source thus
// never pushes out one that holds fewer connections than itself, and a flood of idle sockets from some
// sources leaves room for every other. With nobody to yield, the newcomer is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app_export.h"

struct ConnectionSource {
  std::uint64_t network = 0;  // the address's first 64 bits
  std::uint64_t host = 0;     // its last 64 bits
  auto operator<=>(const ConnectionSource&) const = default;
};

struct ConnectionLimits {
  std::size_t total = 0;
  std::size_t perNetwork = 0;  // 0: no cap per /64
  std::size_t perAddress = 0;  // 0: no cap per /128
};

class APP_EXPORT ConnectionCaps {
 public:
  explicit ConnectionCaps(ConnectionLimits limits) : _limits(limits) {}

  struct Admission {
    bool admitted = false;
    // A connection to drop first, after which the newcomer is asked for again.
    std::optional<std::uint64_t> yieldingFirst;
  };
  // Whether a connection from `source` may come in now; counts nothing.
  Admission ask(ConnectionSource source) const;
  // Counts connection `id` (unique while held; a larger id is a younger connection).
  void add(std::uint64_t id, ConnectionSource source);
  void release(std::uint64_t id);
  // A yielding connection may be dropped to make room for a newcomer from a lighter source.
  void setYielding(std::uint64_t id, bool yielding);

  std::size_t count() const { return _sources.size(); }
  std::size_t countOf(ConnectionSource source) const;
  const ConnectionLimits& limits() const { return _limits; }

 private:
  std::optional<std::uint64_t> oldestYieldingOf(ConnectionSource address) const;
  // The oldest yielding connection of the heaviest address in `network` (of the heaviest network) that
  // holds more than `lighterThan` connections and has one.
  std::optional<std::uint64_t> yieldingInHeaviestAddress(std::uint64_t network, std::size_t lighterThan) const;
  std::optional<std::uint64_t> yieldingInHeaviestNetwork(std::size_t lighterThan) const;

  ConnectionLimits _limits;
  std::map<std::uint64_t, ConnectionSource> _sources;
  std::map<std::uint64_t, std::size_t> _perNetwork;
  std::map<ConnectionSource, std::size_t> _perAddress;
  std::map<ConnectionSource, std::set<std::uint64_t>> _yieldingByAddress;
};
