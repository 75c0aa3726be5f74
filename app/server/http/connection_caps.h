// How many connections a listener holds, in all and per source (an IPv6 /64): one beyond either cap is
// refused while the others stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "app_export.h"

class APP_EXPORT ConnectionCaps {
 public:
  // perSource 0: no cap per source.
  ConnectionCaps(std::size_t total, std::size_t perSource) : _total(total), _perSource(perSource) {}

  // Counts the connection when both caps allow it.
  bool tryAdmit(std::uint64_t source);
  void release(std::uint64_t source);
  std::size_t count() const { return _count; }

 private:
  std::size_t _total;
  std::size_t _perSource;
  std::size_t _count = 0;
  std::map<std::uint64_t, std::size_t> _bySource;
};
