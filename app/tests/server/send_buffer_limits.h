// How many bytes the kernel may hold for a peer that stops reading, for tests that must leave some of an
// answer unsent.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <fstream>

namespace server_test {

// The most a TCP socket's send buffer may grow to here (the last of the kernel's three tcp_wmem figures).
inline qint64 largestSendBuffer() {
  std::ifstream limits("/proc/sys/net/ipv4/tcp_wmem");
  qint64 least = 0, initial = 0, most = 0;
  limits >> least >> initial >> most;
  return most;
}

// Larger than the bytes a stalled download can hold in the kernel on both ends together, so that a close
// while it is under way always leaves some of the file unsent.
inline qint64 streamedFileBytes() { return std::max<qint64>(3 << 20, 2 * largestSendBuffer() + (1 << 20)); }

}  // namespace server_test
