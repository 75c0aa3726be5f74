// The engine's logger: installed once per process (by initSystem); until then every line is dropped.
//
// Filter and colouring come from the environment: VEXILO_LOG holds the filter directives
// ("debug", "vexilo_ai_native::common=debug"), VEXILO_LOG_STYLE is "auto" (colour on a terminal),
// "always" or "never".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/log_filter.h"
#include "runtime/logging.h"

namespace engine {

inline constexpr const char* kLogFilterVariable = "VEXILO_LOG";
inline constexpr const char* kLogStyleVariable = "VEXILO_LOG_STYLE";

// "[LEVEL] module - message", the level name coloured when `colour`; no line break.
std::string format_log_line(LogLevel level, std::string_view module, std::string_view message, bool colour);

// Whether lines are coloured, from the style variable's value and whether standard output is a terminal.
bool log_colour_wanted(std::optional<std::string_view> style, bool stdout_is_terminal);

class EngineLog {
 public:
  // Receives each written line, without its line break.
  using Sink = std::function<void(std::string_view line)>;
  // Sees each written line, uncoloured and without its line break.
  using Observer = std::function<void(std::string_view line)>;

  explicit EngineLog(Sink sink);
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;

  // False, changing nothing, when a filter was installed before.
  bool install(LogFilter filter, bool colour);
  bool installed() const;

  bool enabled(LogLevel level, std::string_view module) const;
  void write(LogLevel level, std::string_view module, std::string_view message);

  uint64_t add_observer(Observer observer);
  void remove_observer(uint64_t id);

 private:
  struct Settings {
    LogFilter filter;
    // Lines more verbose than this are dropped without looking at the directives.
    std::optional<LogLevel> max_level;
    bool colour;
  };

  const Settings* passing(LogLevel level, std::string_view module) const;

  Sink sink_;
  std::mutex install_mutex_;
  std::unique_ptr<const Settings> owned_settings_;
  // Published once; never changes after.
  std::atomic<const Settings*> settings_{nullptr};

  std::mutex observers_mutex_;
  std::vector<std::pair<uint64_t, Observer>> observers_;
  uint64_t next_observer_ = 1;
};

// The process's logger, writing to standard output.
EngineLog& engine_log();

// Builds the filter and colouring from the environment and installs them in engine_log(); false when a
// logger was installed before.
bool install_engine_log();

}  // namespace engine
