// The engine's log lines: "[LEVEL] module - message" on standard output, once initSystem has installed
// the logger (common/engine_log.h); lines logged before are dropped.
#pragma once

#include <string_view>

#include <fmt/core.h>

namespace engine {

enum class LogLevel { trace, debug, info, warn, error };

void log_line(LogLevel level, std::string_view module, std::string_view message);
// Whether a line of `level` from `module` would be written; the helpers below format only then.
bool log_enabled(LogLevel level, std::string_view module);

template <class... Args>
void log_error(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
  if (!log_enabled(LogLevel::error, module)) return;
  log_line(LogLevel::error, module, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void log_warn(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
  if (!log_enabled(LogLevel::warn, module)) return;
  log_line(LogLevel::warn, module, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void log_info(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
  if (!log_enabled(LogLevel::info, module)) return;
  log_line(LogLevel::info, module, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void log_debug(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
  if (!log_enabled(LogLevel::debug, module)) return;
  log_line(LogLevel::debug, module, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace engine
