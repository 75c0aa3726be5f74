/*
 * Forwards the level check and the write to engine_log(), keeping that header out of logging.h.
 */
#include "runtime/logging.h"

#include "runtime/engine_log.h"

namespace engine {

bool log_enabled(LogLevel level, std::string_view module) { return engine_log().enabled(level, module); }

void log_line(LogLevel level, std::string_view module, std::string_view message) {
  engine_log().write(level, module, message);
}

}  // namespace engine
