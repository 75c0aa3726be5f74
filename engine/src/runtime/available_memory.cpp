/*
 * Finds the first MemAvailable entry of the meminfo text and turns its KiB figure into bytes; a
 * /proc/meminfo that cannot be opened gives 0, like a missing entry.
 */
#include "runtime/available_memory.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace engine {

uint64_t parse_available_memory(std::string_view meminfo) {
  std::istringstream lines{std::string(meminfo)};
  std::string line;
  while (std::getline(lines, line)) {
    unsigned long long kib = 0;
    // The space in the format matches any run of blanks, so "MemAvailable:    2048 kB" gives
    // 2097152 bytes.
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) != 1) continue;
    constexpr uint64_t kMaxKib = std::numeric_limits<uint64_t>::max() / 1024;
    // A product beyond 64 bits is held at the maximum instead of wrapping to a small figure.
    return kib > kMaxKib ? std::numeric_limits<uint64_t>::max() : kib * 1024;
  }
  return 0;
}

uint64_t available_memory_bytes() {
  std::ifstream file("/proc/meminfo");
  if (!file) return 0;
  std::ostringstream text;
  text << file.rdbuf();
  return parse_available_memory(text.str());
}

}  // namespace engine
