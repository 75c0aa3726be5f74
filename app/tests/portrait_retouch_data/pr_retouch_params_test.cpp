// The engine values of a state: what the equality tests see, what never reaches the record, and the run
// the engine calls carry.
#include <gtest/gtest.h>

#include "pr_test_points.h"

#include <bridge/codec.h>
#include <bridge/field_refs.h>

#include <cstring>
#include <limits>
#include <type_traits>

#include "portrait_retouch/data/pr_retouch_params.h"

namespace {

using pr_test::points;

// The initial state with one field moved off its default.
PrAdjustState withOneChange(const PrFieldInfo& field) {
  // The shared initial state is const, so the change is made on a copy. The table's member
  // pointers then pick the field, which lets one switch serve all fields.
  PrAdjustState state = *PrAdjustState::initial();
  switch (field.kind) {
    case PrFieldKind::Real:
      // Adding to the default moves the field off it whatever the default is; a fixed number could
      // happen to equal one.
      state.*field.real = field.defaultValue + 0.5;
      break;
    case PrFieldKind::Integer:
      state.*field.integer = 1;
      break;
    case PrFieldKind::Flag:
      // Flags have differing defaults, cheekboneLinked true and cropFlipH false for instance, so
      // the flag is flipped and not set.
      state.*field.flag = !(state.*field.flag);
      break;
    case PrFieldKind::Points:
      state.*field.points = points({0, 0.2, 1, 0.8});
      break;
  }
  return state;
}

TEST(PrRetouchParamsTest, EveryRecordValueCountsAndNothingElseDoes) {
  // The baseline: without this equality, the inequalities below would prove nothing about the
  // changed field.
  EXPECT_TRUE(PrRetouchParams::fromState(*PrAdjustState::initial()).sameValues(PrRetouchParams::defaults()));
  for (const PrFieldInfo& field : prAdjustFields()) {
    SCOPED_TRACE(field.name);
    const PrRetouchParams changed = PrRetouchParams::fromState(withOneChange(field));
    // Two modules make up the curve part: the parametric curve, whose values are plain numbers,
    // and the point curves, whose values are lists.
    const bool inCurve = field.module == PrModule::ParametricCurve || field.module == PrModule::PointCurves;
    // A record index of 0 marks a field that the record leaves out, so changing it must stay
    // invisible to the comparison.
    if (field.recordIndex == 0) {  // link flags and crop
      EXPECT_TRUE(changed.sameValues(PrRetouchParams::defaults()));
    } else {
      EXPECT_FALSE(changed.sameValues(PrRetouchParams::defaults()));
      // Checks both directions at once: a changed curve field must go unnoticed here, and a
      // changed field of another module must be noticed.
      EXPECT_EQ(changed.sameNonCurveValues(PrRetouchParams::defaults()), inCurve);
    }
  }
}

TEST(PrRetouchParamsTest, CurveListsCompareByLengthAndElements) {
  // Lists are equal when their lengths and all their elements are. The prefix case agrees in its
  // first four numbers and differs in length, 4 against 6, so a comparison that stops at the
  // shorter list would fail it. NaN does not equal itself, so two lists that hold it at the same
  // place still differ.
  const struct {
    const char* label;
    std::vector<double> a, b;
    bool same;
  } cases[] = {
      {"equal copies", {0, 0, 0.5, 0.6, 1, 1}, {0, 0, 0.5, 0.6, 1, 1}, true},
      {"one element differs", {0, 0, 1, 1}, {0, 0, 1, 0.9}, false},
      {"a prefix", {0, 0, 1, 1}, {0, 0, 1, 1, 1, 1}, false},
      {"NaN pair", {0, std::numeric_limits<double>::quiet_NaN()}, {0, std::numeric_limits<double>::quiet_NaN()}, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const auto a =
        PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.curveGreenPoints = points(testCase.a)}));
    const auto b =
        PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.curveGreenPoints = points(testCase.b)}));
    EXPECT_EQ(a.sameValues(b), testCase.same);
    // Whatever the green curve holds, the comparison that leaves out curves must not see it.
    EXPECT_TRUE(a.sameNonCurveValues(b));
  }
  // The split is a single number and not a point list, yet it belongs to the curves and is left
  // out with them.
  const auto split = PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.curveShadowSplit = 0.3}));
  EXPECT_TRUE(split.sameNonCurveValues(PrRetouchParams::defaults()));
  EXPECT_FALSE(split.sameValues(PrRetouchParams::defaults()));
}

TEST(PrRetouchParamsTest, NaNIsNeverTheSameValue) {
  const auto record = PrRetouchParams::fromState(
      *PrAdjustState::initial()->copyWith({.dehaze = std::numeric_limits<double>::quiet_NaN()}));
  // The record is compared with itself, so a shortcut that returns true for the same object would
  // break this rule.
  EXPECT_FALSE(record.sameValues(record));
  EXPECT_FALSE(record.sameNonCurveValues(record));
}

TEST(PrRetouchParamsTest, WhiteningIsSentAsAFifthWhileTheRecordKeepsIt) {
  const auto record = PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.skinWhiteningDegree = 1.0}));
  // The record holds the value as the user state has it; the factor of a fifth is applied when
  // toValueRun builds the run. Comparisons between records thus work on unscaled values.
  EXPECT_EQ(record.value(6), 1.0);
  EXPECT_FALSE(
      record.sameValues(PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.skinWhiteningDegree = 0.2}))));
  EXPECT_EQ(record.toValueRun().skin_whitening_degree, 0.2f);
}

// Every value lands at its wire position: each record value gets a value of its own, and the run's slots,
// walked in order, hold them in the order the wire table gives.
TEST(PrRetouchParamsTest, RunHoldsEveryValueAtItsWirePosition) {
  PrAdjustState state = *PrAdjustState::initial();
  for (const PrFieldInfo* field : prRecordFields()) {
    // Each index plus 0.25 is exact in a float, so the narrowing in the run cannot blur two
    // neighbours. The fraction also tells a real value from an integer that carries the bare
    // index.
    const double distinct = field->recordIndex + 0.25;
    switch (field->kind) {
      case PrFieldKind::Real:
        state.*field->real = distinct;
        break;
      case PrFieldKind::Integer:
        state.*field->integer = field->recordIndex;
        break;
      case PrFieldKind::Flag:
        // A flag has no room for a value of its own, so it is set to false and expected as 0 in
        // the run.
        state.*field->flag = false;
        break;
      case PrFieldKind::Points:
        state.*field->points = points({distinct, 1.0});
        break;
    }
  }
  bridge::RetouchValueRun run = PrRetouchParams::fromState(state).toValueRun();
  std::vector<double> sent;
  // The run's slots arrive as one parameter pack, and the comma fold visits them from left to
  // right, so sent ends up in wire order. A curve is represented by its first number, which is
  // where its distinct value was put; the other kinds are widened to double.
  bridge::apply_fields(
      [&](auto&... slots) {
        const auto add = [&](const auto& slot) {
          if constexpr (std::is_same_v<std::decay_t<decltype(slot)>, std::vector<float>>) {
            sent.push_back(slot.at(0));
          } else {
            sent.push_back(static_cast<double>(slot));
          }
        };
        (add(slots), ...);
      },
      bridge::RetouchValueRun::fields(run));
  // That is 159 floats, one index, one bool and five lists. The loop below indexes the wire table
  // by position, so a wrong count has to stop the test here.
  ASSERT_EQ(sent.size(), 166u);
  for (std::size_t position = 0; position < sent.size(); ++position) {
    // Wire order and record order are separate: the position picks the field, and the field's
    // record index gives the value to expect.
    const PrFieldInfo& field = *prWireFields()[position];
    SCOPED_TRACE(field.name);
    double expected = field.recordIndex + 0.25;
    if (field.kind == PrFieldKind::Integer) expected = field.recordIndex;
    if (field.kind == PrFieldKind::Flag) expected = 0.0;
    if (field.real == &PrAdjustState::skinWhiteningDegree) expected *= 0.2;
    // The expected value takes the same trip through float as the sent one. Whitening needs this,
    // since a product with 0.2 need not be exact in a float.
    EXPECT_EQ(sent[position], static_cast<double>(static_cast<float>(expected)));
  }
  // These members are checked by name, because the loop above would not notice a run and a wire
  // table that are wrong in the same way. For example, 58.25 is record index 58 plus 0.25.
  EXPECT_EQ(run.teeth_whitening_degree, 58.25f);
  EXPECT_EQ(run.head_shrink_adjust, 61.25f);
  EXPECT_EQ(run.skin_preset_index, 12);
  EXPECT_EQ(run.calib_blue_sat, 166.25f);
  EXPECT_EQ(run.curve_blue_points, (std::vector<float>{99.25f, 1.0f}));
}

// The bytes the app sends, read by the bridge decoder that the engine's retouch jobs use: every value comes
// back in its place, whitening at a fifth, the preset index as an integer and the curves whole.
TEST(PrRetouchParamsTest, SentBytesDecodeToTheSameRun) {
  const PrAdjustStatePtr state = PrAdjustState::initial()->copyWith({.skinWhiteningDegree = 0.5,
                                                                     .skinPresetIndex = 4,
                                                                     .teethWhiteningDegree = 0.3,
                                                                     .headShrinkAdjust = -0.2,
                                                                     .curveRedPoints = points({0, 0.1, 0.4, 0.5, 1, 1}),
                                                                     .lensConstrainCrop = false,
                                                                     .calibBlueSat = 0.9});
  const bridge::RetouchValueRun sent = PrRetouchParams::fromState(*state).toValueRun();
  bridge::BridgeWriter writer(bridge::Direction::app_to_engine);
  bridge::write(writer, sent);
  const std::vector<uint8_t> bytes(writer.bytes().begin(), writer.bytes().end());
  // 159 f32 values, the u32 index, the bool, and five lists (a count and their values).
  EXPECT_EQ(bytes.size(), 159u * 4 + 4 + 1 + 5 * 4 + (4 + 4 + 6 + 4 + 4) * 4);
  float whitening = 0;
  // Seven 4-byte values come before it, so it starts at byte 28. The bytes are copied because the
  // buffer gives no promise of alignment for a float, and 0.5 times a fifth gives the 0.1
  // expected.
  std::memcpy(&whitening, bytes.data() + 7 * 4, 4);  // the eighth value on the wire
  EXPECT_EQ(whitening, 0.1f);
  bridge::BridgeReader reader(bytes, bridge::Direction::app_to_engine);
  const bridge::RetouchValueRun received = bridge::read<bridge::RetouchValueRun>(reader);
  // No byte is left over, so reader and writer agree on the length as well as on the values.
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(received, sent);
  EXPECT_EQ(received.skin_preset_index, 4);
  EXPECT_EQ(received.teeth_whitening_degree, 0.3f);
  EXPECT_EQ(received.head_shrink_adjust, -0.2f);
  EXPECT_EQ(received.curve_red_points, (std::vector<float>{0, 0.1f, 0.4f, 0.5f, 1, 1}));
  EXPECT_FALSE(received.lens_constrain_crop);
  EXPECT_EQ(received.calib_blue_sat, 0.9f);
}

}  // namespace
