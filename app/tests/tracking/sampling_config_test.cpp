// Which events are kept, and how the remote configuration replaces the defaults.
#include <gtest/gtest.h>

#include <deque>

#include "service/tracking/sampling_config.h"

namespace {

// One table row: a pattern, an event name and the verdict expected for the pair. The pointers
// refer to string literals, so they stay valid for the whole run.
struct WildcardCase {
  const char* pattern;
  const char* eventName;
  bool matches;
};

class WildcardTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, MatchesAsThePatternSays) {
  const auto& c = GetParam();
  EXPECT_EQ(SamplingConfig::matchWildcard(QString::fromUtf8(c.pattern), QString::fromUtf8(c.eventName)), c.matches)
      << c.pattern << " vs " << c.eventName;
}

// A lone star matches even the empty name, a trailing star tests a prefix, a leading star tests a
// suffix, and a pattern without a star must equal the whole name. "pick_*" rejects "xpick_photo"
// because the prefix has to start at the first character.
INSTANTIATE_TEST_SUITE_P(Patterns, WildcardTest,
                         testing::Values(WildcardCase{"*", "jigsaw_enter", true}, WildcardCase{"*", "", true},
                                         WildcardCase{"pick_*", "pick_photo_enter", true},
                                         WildcardCase{"pick_*", "xpick_photo", false},
                                         WildcardCase{"*_enter", "jigsaw_enter", true},
                                         WildcardCase{"*_enter", "jigsaw_enter_x", false},
                                         WildcardCase{"app_launch", "app_launch", true},
                                         WildcardCase{"app_launch", "app_launch2", false},
                                         // A "*" in the middle is a literal character.
                                         WildcardCase{"pick*enter", "pick*enter", true},
                                         WildcardCase{"pick*enter", "pick_photo_enter", false}));

// A config whose rules come from a remote answer, with the random draws scripted.
SamplingConfig configWith(const char* rulesJson, std::deque<double>* draws = nullptr) {
  // The draw source throws when nothing is scripted, so a test that passes no deque also proves
  // that its decisions ask for no random number. The lambda keeps the raw pointer inside the
  // returned config, so the deque must outlive that config.
  SamplingConfig config([draws] {
    if (draws == nullptr || draws->empty()) throw std::logic_error("unexpected random draw");
    const double value = draws->front();
    draws->pop_front();
    return value;
  });
  // The rules enter through the same update that a remote answer uses, so their order in the JSON
  // text is the order under test.
  const auto updated = config.updateFromRemote(TrackingJson{{"sampling_rules", TrackingJson::parse(rulesJson)}});
  // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used in
  // a function that returns a config.
  EXPECT_TRUE(updated.has_value());
  return config;
}

struct SampleCase {
  const char* rules;
  const char* eventName;
  bool kept;
};

class ShouldSampleTest : public testing::TestWithParam<SampleCase> {};

TEST_P(ShouldSampleTest, FirstMatchingRuleDecides) {
  const auto& c = GetParam();
  // No draws are passed here, so a case that needed one would fail by exception. Probabilities at
  // or beyond 0 and 1 therefore have to be settled without chance.
  EXPECT_EQ(configWith(c.rules).shouldSample(QString::fromUtf8(c.eventName)), c.kept) << c.rules << " / " << c.eventName;
}

// Order decides: with "*": 1 listed before "pick_*": 0, pick_photo_enter is kept by the star
// before its own rule is reached, and the reverse order drops it. A name that no rule matches is
// kept, 1.5 behaves as 1 and -1 as 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShouldSampleTest,
    testing::Values(
        // Crashes, errors, GPU reports and task outcomes survive a rule that drops everything.
        SampleCase{R"({"*": 0})", "app_error", true}, SampleCase{R"({"*": 0})", "app_crash", true},
        SampleCase{R"({"*": 0})", "onnx_gpu_infer_fail", true}, SampleCase{R"({"*": 0})", "jigsaw_task_finish", true},
        SampleCase{R"({"*": 0})", "jigsaw_task_start", false}, SampleCase{R"({})", "jigsaw_enter", true},
        SampleCase{R"({"pick_*": 0, "*": 1})", "pick_photo_enter", false},
        SampleCase{R"({"pick_*": 0, "*": 1})", "jigsaw_enter", true},
        SampleCase{R"({"*": 1, "pick_*": 0})", "pick_photo_enter", true},
        SampleCase{R"({"*": 1, "pick_*": 0})", "jigsaw_enter", true},
        SampleCase{R"({"pick_*": 0})", "jigsaw_enter", true}, SampleCase{R"({"*": 1.5})", "jigsaw_enter", true},
        SampleCase{R"({"*": -1})", "jigsaw_enter", false}));

TEST(SamplingConfigTest, ProbabilityIsComparedWithOneDrawPerDecision) {
  // The two "jigsaw_*" decisions take 0.49 and 0.5. The 0.0 is a spare that nothing should
  // consume.
  std::deque<double> draws{0.49, 0.5, 0.0};
  SamplingConfig config = configWith(R"({"jigsaw_*": 0.5, "*": 0})", &draws);
  EXPECT_TRUE(config.shouldSample(QStringLiteral("jigsaw_enter")));   // 0.49 < 0.5
  EXPECT_FALSE(config.shouldSample(QStringLiteral("jigsaw_enter")));  // 0.5 is not below 0.5
  EXPECT_FALSE(config.shouldSample(QStringLiteral("app_launch")));    // probability 0 draws nothing
  // Had the rule with probability 0 drawn a number, the spare 0.0 would be gone and the size would
  // be 0.
  EXPECT_EQ(draws.size(), 1u);
}

TEST(SamplingConfigTest, DefaultsUntilTheRemoteConfigurationArrives) {
  SamplingConfig config;
  EXPECT_TRUE(config.samplingRules().empty());
  // The update cases further down expect these same two defaults, 30 and 100, wherever a field is
  // not applied.
  EXPECT_EQ(config.flushIntervalSec(), 30);
  EXPECT_EQ(config.batchSize(), 100);
}

TEST(SamplingConfigTest, RemoteRulesKeepTheServiceOrderAndReplaceWholesale) {
  // Starting with three rules makes a merge visible: if old rules survived the update below, the
  // size would exceed 2.
  SamplingConfig config = configWith(R"({"z_*": 0.25, "a_*": 1, "*": 0.5})");
  ASSERT_TRUE(config.updateFromRemote(TrackingJson::parse(R"({"sampling_rules": {"zz": 0, "aa": 1}})")));
  // Fatal on a mismatch, since indexing a shorter list below would run out of bounds.
  ASSERT_EQ(config.samplingRules().size(), 2u);
  // "zz" stays ahead of "aa"; a container that sorts its keys would swap them and so change which
  // rule matches first.
  EXPECT_EQ(config.samplingRules()[0].pattern, QStringLiteral("zz"));
  EXPECT_EQ(config.samplingRules()[1].pattern, QStringLiteral("aa"));
  EXPECT_EQ(config.samplingRules()[1].probability, 1.0);
}

// The numbers are the state expected after the update, not the contents of the data, so a field
// that is ignored shows its former value.
struct UpdateCase {
  const char* data;
  bool succeeds;
  int flushIntervalSec;
  int batchSize;
  std::size_t ruleCount;
};

class UpdateFromRemoteTest : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateFromRemoteTest, AppliesIntegersAndRulesAndIgnoresOtherTypes) {
  const auto& c = GetParam();
  // One old rule is in place first, so a ruleCount of 1 means the rules were left alone, while 0
  // means an empty object replaced them.
  SamplingConfig config = configWith(R"({"old_*": 0.5})");
  EXPECT_EQ(config.updateFromRemote(TrackingJson::parse(c.data)).has_value(), c.succeeds) << c.data;
  EXPECT_EQ(config.flushIntervalSec(), c.flushIntervalSec) << c.data;
  EXPECT_EQ(config.batchSize(), c.batchSize) << c.data;
  EXPECT_EQ(config.samplingRules().size(), c.ruleCount) << c.data;
}

// A value of the wrong type is passed over without failing the update, as with 50.5, "50", true or
// an array of rules. In the row with the bad probability, batch_size 7 is valid by itself, yet 100
// is expected, so the rules must be checked before anything is stored. A probability of 2 is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Data, UpdateFromRemoteTest,
    testing::Values(UpdateCase{R"({"flush_interval_sec": 10, "batch_size": 20})", true, 10, 20, 1},
                    UpdateCase{R"({"batch_size": 50.5})", true, 30, 100, 1},
                    UpdateCase{R"({"batch_size": "50"})", true, 30, 100, 1},
                    UpdateCase{R"({"flush_interval_sec": true})", true, 30, 100, 1},
                    UpdateCase{R"({"sampling_rules": [1, 2]})", true, 30, 100, 1},
                    UpdateCase{R"({"sampling_rules": {}})", true, 30, 100, 0},
                    UpdateCase{R"({"sampling_rules": {"a": 1, "b": 2}, "batch_size": 7})", true, 30, 7, 2},
                    // A probability that is not a number fails the update, and nothing of it applies.
                    UpdateCase{R"({"sampling_rules": {"a": 1, "b": "x"}, "batch_size": 7})", false, 30, 100, 1},
                    UpdateCase{R"([1])", false, 30, 100, 1}));

}  // namespace
