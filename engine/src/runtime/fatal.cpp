/*
 * Prints the fault to standard error by explicit length, since a string_view need not end in a
 * zero byte, then aborts.
 */
#include "runtime/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void abort_with(std::string_view text) noexcept {
  std::fprintf(stderr, "vexilo_ai_native fault: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
