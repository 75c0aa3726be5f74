/*
 * Prints log lines to stdout and flushes after each, so a line is not left in the buffer if the
 * process dies. log_enabled sets the threshold at info whatever the module; log_line does not
 * check it.
 */
#include "common/logging.h"

#include <cstdio>

#include <fmt/format.h>

namespace engine {
namespace {

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::trace: return "TRACE";
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warn: return "WARN";
    case LogLevel::error: return "ERROR";
  }
  return "INFO";
}

}  // namespace

bool log_enabled(LogLevel level, std::string_view /*module*/) { return level >= LogLevel::info; }

void log_line(LogLevel level, std::string_view module, std::string_view message) {
  fmt::print(stdout, "[{}] {} - {}\n", level_name(level), module, message);
  std::fflush(stdout);
}

}  // namespace engine
