// Which engine log lines are written: directives per module path, the longest matching one deciding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/logging.h"

namespace engine {

class LogFilter {
 public:
  // A module path prefix ("" for every module) and its most verbose level; nothing means off.
  struct Directive {
    std::string module;
    std::optional<LogLevel> level;
  };

  // Parses "info", "vexilo_ai_native::common=debug,warn", "some::module" (all levels) or "off".
  // Directives that do not parse are left out.
  static LogFilter parse(std::string_view spec);

  // Sets the directive of `module`, replacing one set before for the same module.
  void set(std::string_view module, std::optional<LogLevel> level);

  bool enabled(LogLevel level, std::string_view module) const;
  // The most verbose level any directive lets through; nothing when every directive is off.
  std::optional<LogLevel> max_level() const;
  const std::vector<Directive>& directives() const { return directives_; }

 private:
  std::vector<Directive> directives_;
};

// The engine's filter: the directives of `env_spec` (when set), then info for every module, replacing a
// bare level of `env_spec`; levels set for named modules stay.
LogFilter engine_log_filter(std::optional<std::string_view> env_spec);

std::optional<LogLevel> parse_log_level(std::string_view name);

}  // namespace engine
