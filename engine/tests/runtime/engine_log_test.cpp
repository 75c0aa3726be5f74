/*
 * Checks the path of a log line: a filter parsed from a text decides by level and module, the
 * logger formats what passes, and a callback and observers receive it. Filters are tried alone
 * first, then through a logger that writes into a list. A logger must be installed before it
 * writes, and only its first installation counts.
 */
#include "runtime/engine_log.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/log_filter.h"

namespace engine {
namespace {

// A logger of the test's own, writing into a list.
struct RecordingLog {
  std::vector<std::string> written;
  // The callback keeps `this`, so a RecordingLog has to stay where it was built. The list is
  // declared first, so it exists before the logger and outlives it.
  EngineLog log{[this](std::string_view line) { written.emplace_back(line); }};
};

TEST(LogFilter, TheEnvironmentCanOnlyAddVerbosityForNamedModules) {
  struct Probe {
    LogLevel level;
    const char* module;
    bool enabled;
  };
  struct Case {
    std::optional<std::string_view> spec;
    std::vector<Probe> probes;
  };
  // With several matching directives the longer module name wins: under "vexilo_ai_native=trace,
  // vexilo_ai_native::common=error" a trace from api passes but a warning from common::system does
  // not. Level words ignore case while module names do not, so "A::B=DEBUG" leaves a::b at info.
  const Case cases[] = {
      {std::nullopt,
       {{LogLevel::info, "vexilo_ai_native::common::system", true},
        {LogLevel::debug, "vexilo_ai_native::common::system", false},
        {LogLevel::error, "anything", true}}},
      // A bare level is replaced by info.
      {"debug", {{LogLevel::debug, "vexilo_ai_native::common::system", false}, {LogLevel::info, "x", true}}},
      {"off", {{LogLevel::info, "x", true}}},
      // Named modules keep their level, and it covers the modules below them.
      {"vexilo_ai_native::common::embedded_models=debug",
       {{LogLevel::debug, "vexilo_ai_native::common::embedded_models", true},
        {LogLevel::trace, "vexilo_ai_native::common::embedded_models", false},
        {LogLevel::debug, "vexilo_ai_native::common::system", false}}},
      {"vexilo_ai_native=trace, vexilo_ai_native::common=error",
       {{LogLevel::trace, "vexilo_ai_native::api", true},
        {LogLevel::warn, "vexilo_ai_native::common::system", false},
        {LogLevel::error, "vexilo_ai_native::common::system", true}}},
      {"vexilo_ai_native::api=off", {{LogLevel::error, "vexilo_ai_native::api::posting", false}}},
      // A module without a level shows everything; directives that do not parse are left out.
      {"vexilo_ai_native::api,x=loud,=debug",
       {{LogLevel::trace, "vexilo_ai_native::api", true}, {LogLevel::debug, "x", false}, {LogLevel::info, "x", true}}},
      {"A::B=DEBUG", {{LogLevel::debug, "A::B::c", true}, {LogLevel::debug, "a::b", false}}},
  };
  for (const auto& c : cases) {
    const LogFilter filter = engine_log_filter(c.spec);
    for (const auto& p : c.probes) {
      EXPECT_EQ(filter.enabled(p.level, p.module), p.enabled)
          << (c.spec ? *c.spec : "<unset>") << " / " << p.module << " level " << static_cast<int>(p.level);
    }
  }
}

TEST(LogFilter, LaterDirectivesOfAModuleReplaceEarlierOnes) {
  LogFilter filter = LogFilter::parse("m=trace,m=warn");
  ASSERT_EQ(filter.directives().size(), 1u);
  EXPECT_FALSE(filter.enabled(LogLevel::info, "m"));
  // The most verbose level found in the directives, so adding "n" at debug raises it although "m"
  // stays at warn.
  EXPECT_EQ(filter.max_level(), LogLevel::warn);
  filter.set("n", LogLevel::debug);
  EXPECT_EQ(filter.max_level(), LogLevel::debug);
  // No level at all, which differs from error, the least verbose level.
  EXPECT_EQ(LogFilter::parse("off").max_level(), std::nullopt);
}

TEST(EngineLog, DropsEverythingUntilInstalled) {
  RecordingLog recording;
  // Dropped for good, not queued: the line is still absent after the installation.
  recording.log.write(LogLevel::error, "m", "before");
  EXPECT_FALSE(recording.log.enabled(LogLevel::error, "m"));
  ASSERT_TRUE(recording.log.install(engine_log_filter(std::nullopt), false));
  recording.log.write(LogLevel::info, "vexilo_ai_native::common::system", "after");
  recording.log.write(LogLevel::debug, "vexilo_ai_native::common::system", "hidden");
  EXPECT_EQ(recording.written, (std::vector<std::string>{"[INFO] vexilo_ai_native::common::system - after"}));
}

TEST(EngineLog, ASecondInstallationIsDiscarded) {
  RecordingLog recording;
  ASSERT_TRUE(recording.log.install(engine_log_filter("m=trace"), false));
  // Differs from the first in both filter and colour, so the plain trace line below proves that
  // neither was taken over.
  EXPECT_FALSE(recording.log.install(engine_log_filter(std::nullopt), true));
  recording.log.write(LogLevel::trace, "m", "kept");
  EXPECT_EQ(recording.written, (std::vector<std::string>{"[TRACE] m - kept"}));
}

TEST(EngineLog, LinesCarryLevelModuleAndMessage) {
  struct Case {
    LogLevel level;
    bool colour;
    const char* line;
  };
  // Braces in the message come out untouched, so it is not used as a format string. Colour codes
  // wrap the level word only and leave the brackets plain.
  const Case cases[] = {
      {LogLevel::error, false, "[ERROR] a::b - 消息 {}"},
      {LogLevel::warn, false, "[WARN] a::b - 消息 {}"},
      {LogLevel::info, false, "[INFO] a::b - 消息 {}"},
      {LogLevel::debug, false, "[DEBUG] a::b - 消息 {}"},
      {LogLevel::trace, false, "[TRACE] a::b - 消息 {}"},
      {LogLevel::warn, true, "[\x1b[33mWARN\x1b[0m] a::b - 消息 {}"},
      {LogLevel::error, true, "[\x1b[31mERROR\x1b[0m] a::b - 消息 {}"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_log_line(c.level, "a::b", "消息 {}", c.colour), c.line);
}

TEST(EngineLog, ObserversSeeUncolouredLines) {
  RecordingLog recording;
  ASSERT_TRUE(recording.log.install(engine_log_filter(std::nullopt), true));
  std::vector<std::string> seen;
  // The observer refers to a local list, so it must be removed before that list goes. Colour is on
  // here, which lets the two lists differ.
  const uint64_t id = recording.log.add_observer([&seen](std::string_view line) { seen.emplace_back(line); });
  recording.log.write(LogLevel::info, "m", "one");
  recording.log.remove_observer(id);
  recording.log.write(LogLevel::info, "m", "two");
  EXPECT_EQ(seen, std::vector<std::string>{"[INFO] m - one"});
  EXPECT_EQ(recording.written,
            (std::vector<std::string>{"[\x1b[32mINFO\x1b[0m] m - one", "[\x1b[32mINFO\x1b[0m] m - two"}));
}

// "always" and "never" override the second argument; "auto" and an unset variable follow it.
TEST(EngineLog, StyleVariableChoosesColour) {
  EXPECT_TRUE(log_colour_wanted("always", false));
  EXPECT_FALSE(log_colour_wanted("never", true));
  EXPECT_TRUE(log_colour_wanted("auto", true));
  EXPECT_FALSE(log_colour_wanted("auto", false));
  EXPECT_TRUE(log_colour_wanted(std::nullopt, true));
  EXPECT_FALSE(log_colour_wanted(std::nullopt, false));
}

}  // namespace
}  // namespace engine
