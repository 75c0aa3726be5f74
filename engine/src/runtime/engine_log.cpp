/*
 * Filters, formats and delivers log lines. Installing publishes one immutable settings object
 * through an atomic pointer, so writers check level and module without taking the install lock;
 * until then passing() yields null and write() returns early. A line that passes goes to the sink
 * first, then uncoloured to the observers under their own mutex.
 */
#include "runtime/engine_log.h"

#include <unistd.h>

#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::trace: return "TRACE";
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warn: return "WARN";
    case LogLevel::error: return "ERROR";
  }
  return "ERROR";
}

std::string_view level_colour(LogLevel level) {
  switch (level) {
    case LogLevel::trace: return "\x1b[36m";
    case LogLevel::debug: return "\x1b[34m";
    case LogLevel::info: return "\x1b[32m";
    case LogLevel::warn: return "\x1b[33m";
    case LogLevel::error: return "\x1b[31m";
  }
  return "";
}

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // The view points into the environment's own storage, so it holds only while the variable is not
  // changed.
  return std::string_view(value);
}

EngineLog::Sink stdout_sink() {
  // spdlog serialises and flushes the writes; the line is complete when it gets there.
  auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
  // The pattern is the bare text because format_log_line has already put the level and module in
  // front.
  sink->set_pattern("%v");
  auto logger = std::make_shared<spdlog::logger>("vexilo_ai_native", std::move(sink));
  logger->set_level(spdlog::level::trace);
  logger->flush_on(spdlog::level::trace);
  // The line is an argument and not the format string, so braces inside a message are printed as
  // they are.
  return [logger](std::string_view line) { logger->log(spdlog::level::info, "{}", line); };
}

}  // namespace

std::string format_log_line(LogLevel level, std::string_view module, std::string_view message, bool colour) {
  if (colour) return fmt::format("[{}{}\x1b[0m] {} - {}", level_colour(level), level_name(level), module, message);
  return fmt::format("[{}] {} - {}", level_name(level), module, message);
}

bool log_colour_wanted(std::optional<std::string_view> style, bool stdout_is_terminal) {
  // An unset variable equals neither word, so it falls through to the terminal check, as "auto"
  // and any other text do.
  if (style == "always") return true;
  if (style == "never") return false;
  return stdout_is_terminal;
}

EngineLog::EngineLog(Sink sink) : sink_(std::move(sink)) {}

bool EngineLog::install(LogFilter filter, bool colour) {
  const std::lock_guard lock(install_mutex_);
  if (owned_settings_) return false;
  // Read first, because the next line moves the filter away.
  const auto max_level = filter.max_level();
  owned_settings_ = std::make_unique<const Settings>(Settings{std::move(filter), max_level, colour});
  // Pairs with the acquire loads: a thread that sees the pointer also sees the finished settings
  // behind it.
  settings_.store(owned_settings_.get(), std::memory_order_release);
  return true;
}

bool EngineLog::installed() const { return settings_.load(std::memory_order_acquire) != nullptr; }

const EngineLog::Settings* EngineLog::passing(LogLevel level, std::string_view module) const {
  const Settings* settings = settings_.load(std::memory_order_acquire);
  // More verbose levels compare lower: with a maximum of info, a debug line stops here. An empty
  // maximum drops every line.
  if (settings == nullptr || !settings->max_level || level < *settings->max_level) return nullptr;
  return settings->filter.enabled(level, module) ? settings : nullptr;
}

bool EngineLog::enabled(LogLevel level, std::string_view module) const { return passing(level, module) != nullptr; }

void EngineLog::write(LogLevel level, std::string_view module, std::string_view message) {
  const Settings* settings = passing(level, module);
  if (settings == nullptr) return;
  sink_(format_log_line(level, module, message, settings->colour));
  // The mutex is held while observers run and is not recursive, so an observer must not add or
  // remove observers, nor write a line that passes the filter.
  const std::lock_guard lock(observers_mutex_);
  if (observers_.empty()) return;
  const std::string plain = format_log_line(level, module, message, false);
  for (const auto& [id, observer] : observers_) observer(plain);
}

uint64_t EngineLog::add_observer(Observer observer) {
  const std::lock_guard lock(observers_mutex_);
  observers_.emplace_back(next_observer_, std::move(observer));
  // Ids count up from 1 and are not reused after a removal, so removing an old id again has no
  // effect.
  return next_observer_++;
}

void EngineLog::remove_observer(uint64_t id) {
  const std::lock_guard lock(observers_mutex_);
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

EngineLog& engine_log() {
  static NoDestructor<EngineLog> log(stdout_sink());
  return log.get();
}

bool install_engine_log() {
  return engine_log().install(engine_log_filter(environment(kLogFilterVariable)),
                              log_colour_wanted(environment(kLogStyleVariable), isatty(STDOUT_FILENO) == 1));
}

}  // namespace engine
