// How many connections a listener holds: in all, per source network (an IPv6 /64) and per source address
// (the whole /128). When a cap is full, a newcomer takes the place of a yielding connection of a heavier
// source: the source's own address at the address cap, the heaviest address of its network at the network
// cap, the heaviest network at the total. Of that source, a lagging answer goes first, then one waiting for
// a request, the oldest first; an idle trusted connection gives way only at the total, to another network,
// never to a device of its own household. A source thus never pushes out one that holds fewer connections
// than itself, and a flood of idle sockets from some sources leaves room for every other. With nobody to
// yield, the newcomer is refused. A finished connection (its last answer sent, it only lingers until the
// peer stops sending) no longer counts; as many of those are kept as the total, the oldest closing first.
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

// How readily a connection gives way to a newcomer from a lighter source, most readily first.
enum class Yield {
  lagging,      // an answer the peer reads too slowly, or one of many it queued without reading
  waiting,      // waiting for a request, or still sending its head
  idleTrusted,  // a trusted connection that has long sent nothing: only at the total cap, to another /64
  never,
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
  void setYield(std::uint64_t id, Yield yield);
  // The connection's answers are all sent: it stops counting, and is the first to close when too many
  // finished ones linger.
  void finish(std::uint64_t id);

  // The connections that count: those not finished.
  std::size_t count() const { return _sources.size(); }
  std::size_t countOf(ConnectionSource source) const;
  const ConnectionLimits& limits() const { return _limits; }

 private:
  // Its first connection to give way (see Yield), up to `readiest`.
  std::optional<std::uint64_t> yieldingOf(ConnectionSource address, Yield readiest) const;
  // The oldest yielding connection of the heaviest address in `network` (of the heaviest network) that
  // holds more than `lighterThan` connections and has one.
  std::optional<std::uint64_t> yieldingInHeaviestAddress(std::uint64_t network, std::size_t lighterThan,
                                                         Yield readiest) const;
  std::optional<std::uint64_t> yieldingInHeaviestNetwork(std::size_t lighterThan) const;

  ConnectionLimits _limits;
  std::map<std::uint64_t, ConnectionSource> _sources;
  std::map<std::uint64_t, std::size_t> _perNetwork;
  std::map<ConnectionSource, std::size_t> _perAddress;
  std::map<std::uint64_t, Yield> _yields;
  std::map<ConnectionSource, std::set<std::pair<Yield, std::uint64_t>>> _yieldingByAddress;
  std::set<std::uint64_t> _finished;
};
