#include "runtime/system_memory.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "runtime/logging.h"

namespace engine {
namespace {

// MemTotal of /proc/meminfo, else the page count times the page size.
uint64_t read_total_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    unsigned long long kib = 0;
    if (std::sscanf(line.c_str(), "MemTotal: %llu kB", &kib) == 1) return kib * 1024;
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) : 0;
}

}  // namespace

uint64_t total_physical_memory() {
  static const uint64_t total = [] {
    const uint64_t bytes = read_total_memory();
    log_info("vexilo_ai_native::common::system", "物理总内存: {} MB", bytes >> 20);
    return bytes;
  }();
  return total;
}

}  // namespace engine
