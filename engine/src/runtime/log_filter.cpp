/*
 * Turns a comma-separated text into directives per module and answers level questions from them.
 * parse passes its parts to set, which keeps one directive per module; enabled then lets the
 * longest directive that is a prefix of the module decide. The level comparisons rely on the order
 * of LogLevel, from trace as the smallest to error as the largest.
 */
#include "runtime/log_filter.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A level name, or "off" (an engaged outer optional holding nothing).
std::optional<std::optional<LogLevel>> parse_level_or_off(std::string_view name) {
  if (equals_ignoring_case(name, "off")) return std::optional<LogLevel>{};
  if (const auto level = parse_log_level(name)) return std::optional<LogLevel>{level};
  return std::nullopt;
}

// A module path matches a directive when the directive names it or one of its parents.
bool matches(std::string_view directive_module, std::string_view module) {
  return module.starts_with(directive_module);
}

}  // namespace

std::optional<LogLevel> parse_log_level(std::string_view name) {
  struct Named {
    std::string_view name;
    LogLevel level;
  };
  static constexpr Named kNames[] = {{"error", LogLevel::error},  {"warn", LogLevel::warn},
                                     {"warning", LogLevel::warn}, {"info", LogLevel::info},
                                     {"debug", LogLevel::debug},  {"trace", LogLevel::trace}};
  for (const auto& named : kNames) {
    if (equals_ignoring_case(name, named.name)) return named.level;
  }
  return std::nullopt;
}

// For "a=debug, warn" the first part sets module "a" to debug, and the second, trimmed to "warn",
// sets the empty module, which matches everything.
LogFilter LogFilter::parse(std::string_view spec) {
  LogFilter filter;
  while (!spec.empty()) {
    const size_t comma = spec.find(',');
    const std::string_view part = trim(spec.substr(0, comma));
    spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
    if (part.empty()) continue;
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      // A bare word is a level for every module, else a module shown at every level.
      if (const auto level = parse_level_or_off(part)) {
        filter.set("", *level);
      } else {
        // A misspelt level such as "inof" also lands here, as a module name.
        filter.set(part, LogLevel::trace);
      }
      continue;
    }
    const std::string_view module = trim(part.substr(0, equals));
    const auto level = parse_level_or_off(trim(part.substr(equals + 1)));
    // Parts such as "=debug" or "a=loud" are skipped and the rest still count; "a=off" is kept,
    // with an empty level.
    if (!module.empty() && level) filter.set(module, *level);
  }
  return filter;
}

void LogFilter::set(std::string_view module, std::optional<LogLevel> level) {
  const auto same = std::ranges::find(directives_, module, &Directive::module);
  if (same != directives_.end()) {
    same->level = level;
  } else {
    directives_.push_back({std::string(module), level});
  }
}

// With "" at info and "a::b" at off, an error from "a::b::c" is refused, because the longer
// directive wins even when it is stricter. A module that no directive matches is refused too.
bool LogFilter::enabled(LogLevel level, std::string_view module) const {
  const Directive* best = nullptr;
  for (const auto& directive : directives_) {
    if (!matches(directive.module, module)) continue;
    if (best == nullptr || directive.module.size() > best->module.size()) best = &directive;
  }
  return best != nullptr && best->level && level >= *best->level;
}

std::optional<LogLevel> LogFilter::max_level() const {
  std::optional<LogLevel> most_verbose;
  for (const auto& directive : directives_) {
    // A smaller level is more verbose: info and debug give debug. Directives that are off take no
    // part.
    if (directive.level && (!most_verbose || *directive.level < *most_verbose)) most_verbose = directive.level;
  }
  return most_verbose;
}

LogFilter engine_log_filter(std::optional<std::string_view> env_spec) {
  LogFilter filter = env_spec ? LogFilter::parse(*env_spec) : LogFilter{};
  // Runs after parsing so that it overrides a bare level: "debug,a=trace" ends as info for
  // everything and trace for "a".
  filter.set("", LogLevel::info);
  return filter;
}

}  // namespace engine
