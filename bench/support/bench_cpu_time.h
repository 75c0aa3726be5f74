// CPU time of the whole process, user and system together: on a shared, loaded machine the CPU a piece of
// work costs moves less from run to run than its wall time.
#pragma once

#include <sys/resource.h>

namespace bench {

inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace bench
