// The adjustment state: its field table, copyWith, the default tests, the module resets and the body-skin
// rule.
#include <gtest/gtest.h>

#include "pr_test_points.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_adjust_resets.h"
#include "portrait_retouch/data/pr_adjust_state.h"

namespace {

// NaN compares unequal to everything, itself included, so a field holding it can't pass a test
// that compares it with its default by value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using pr_test::points;

int countKind(PrFieldKind kind) {
  int count = 0;
  for (const PrFieldInfo& field : prAdjustFields()) count += field.kind == kind ? 1 : 0;
  return count;
}

// The totals hang together: 164 + 2 + 16 + 5 = 187 fields, the top sidecar position. Without the 8
// crop fields 179 preset columns remain, and without the 13 link flags 166 record places. Adding a
// field therefore moves several of these numbers at once.
TEST(PrAdjustFieldTableTest, CountsAndOrdersOfEverySerialisation) {
  EXPECT_EQ(countKind(PrFieldKind::Real), 164);
  EXPECT_EQ(countKind(PrFieldKind::Integer), 2);
  EXPECT_EQ(countKind(PrFieldKind::Flag), 16);
  EXPECT_EQ(countKind(PrFieldKind::Points), 5);
  int presetColumns = 0;
  int lastRecord = 0;
  // Sidecar positions start at 1, so the extra slot lets a position serve as the index directly
  // and slot 0 stays unused.
  std::vector<bool> sidecarSeen(kPrFieldCount + 1, false);
  for (const PrFieldInfo& field : prAdjustFields()) {
    presetColumns += field.presetColumn != nullptr ? 1 : 0;
    const bool linkFlag = std::string(field.name).ends_with("Linked");
    // The record takes fields 1 to 179 in declaration order less the link flags; the crop stays out.
    if (field.module == PrModule::Crop || linkFlag) {
      EXPECT_EQ(field.recordIndex, 0) << field.name;
      EXPECT_EQ(field.wirePosition, 0) << field.name;
    } else {
      // The counter advances for each field that belongs to the record, even when the comparison
      // fails. The indexes must therefore run 1, 2, 3 without a gap in table order, and one
      // misplaced index shows up under its own field name.
      EXPECT_EQ(field.recordIndex, ++lastRecord) << field.name;
    }
    // Link flags do have a preset column although they have no record index or wire position. The
    // crop alone lacks a column.
    EXPECT_EQ(field.presetColumn == nullptr, field.module == PrModule::Crop) << field.name;
    // Both bounds are fatal checks because the value indexes the vector just below. A position
    // outside 1 to 187 ends the test before it can read past the end.
    ASSERT_GE(field.sidecarPosition, 1);
    ASSERT_LE(field.sidecarPosition, 187);
    EXPECT_FALSE(sidecarSeen[static_cast<std::size_t>(field.sidecarPosition)]) << field.name;
    sidecarSeen[static_cast<std::size_t>(field.sidecarPosition)] = true;
  }
  EXPECT_EQ(presetColumns, 179);
  EXPECT_EQ(lastRecord, 166);
}

// The wire order is the record order with three moves: teeth and eyes after the skin preset degree,
// whitening after skin clarity, head shrink after the right eye position.
TEST(PrAdjustFieldTableTest, WireOrderMovesThreePlacesOfTheRecordOrder) {
  std::vector<int> expected;
  for (int index = 1; index <= 166; ++index) {
    // Indexes skipped here must be the ones inserted below, or the list would lose or repeat a
    // field. The start comes out as 1 to 5, 7, 8, 6, 9 to 13, 58, 59, 14, and further on 57 is
    // followed by 60 and then 62.
    if (index == 6 || index == 58 || index == 59 || index == 61) continue;
    expected.push_back(index);
    if (index == 8) expected.push_back(6);
    if (index == 13) expected.insert(expected.end(), {58, 59});
    if (index == 46) expected.push_back(61);
  }
  std::vector<int> actual;
  for (const PrFieldInfo* field : prWireFields()) actual.push_back(field->recordIndex);
  EXPECT_EQ(actual, expected);
  // Counting from zero, record index 6 lands at place 7, after 1 to 5, 7 and 8. Index 61 lands at
  // 48: 13 entries up to index 13, two inserted ones, then 14 to 46 fill places 15 to 47.
  EXPECT_STREQ(prWireFields()[7]->name, "skinWhiteningDegree");
  EXPECT_STREQ(prWireFields()[48]->name, "headShrinkAdjust");
}

TEST(PrAdjustStateTest, CopyWithoutChangesGivesANewObjectWithEqualFields) {
  PrAdjustChanges edit;
  edit.exposure = 1.25;
  edit.curveRedPoints = points({0, 0.1, 1, 0.9});
  edit.cropRotation90 = 3;
  edit.cheekboneLinked = false;
  const PrAdjustStatePtr edited = PrAdjustState::initial()->copyWith(edit);
  const PrAdjustStatePtr copy = edited->copyWith({});
  // Even an empty set of changes yields another object, so a caller can't tell from the pointer
  // alone whether anything was edited.
  EXPECT_NE(copy.get(), edited.get());
  for (const PrFieldInfo& field : prAdjustFields()) EXPECT_TRUE(prFieldsEqual(*copy, *edited, field)) << field.name;
  EXPECT_EQ(copy->curveRedPoints.get(), edited->curveRedPoints.get());  // lists by reference
  EXPECT_EQ(copy->exposure, 1.25);
  EXPECT_EQ(copy->cropRotation90, 3);
}

// copyWith stores what it is given without clamping: 7.5 and 400 come back as they went in. The
// second copy names contrast alone, and the exposure set earlier survives it.
TEST(PrAdjustStateTest, CopyWithKeepsOutOfRangeValuesAndUnnamedFields) {
  PrAdjustChanges edit;
  edit.exposure = 7.5;
  edit.ceHueCenter = 400.0;
  const PrAdjustStatePtr state = PrAdjustState::initial()->copyWith(edit);
  EXPECT_EQ(state->exposure, 7.5);
  EXPECT_EQ(state->ceHueCenter, 400.0);
  EXPECT_EQ(state->ceHueRange, 30.0);
  PrAdjustChanges other;
  other.contrast = 0.5;
  EXPECT_EQ(state->copyWith(other)->exposure, 7.5);
}

TEST(PrAdjustStateTest, InitialStateHoldsTheDefaultsAndOneSharedCurve) {
  const PrAdjustState& initial = *PrAdjustState::initial();
  EXPECT_EQ(initial.skinPresetDegree, 0.6);
  EXPECT_EQ(initial.ceHueRange, 30.0);
  EXPECT_EQ(initial.sharpenDetail, 0.25);
  EXPECT_EQ(initial.cropRight, 1.0);
  EXPECT_TRUE(initial.eyeSizeLinked);
  EXPECT_TRUE(initial.lensConstrainCrop);
  EXPECT_FALSE(initial.cropFlipH);
  EXPECT_EQ(*initial.curveRgbPoints, (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
  // All five curves point at one list object, not at equal lists. A write through any of them
  // would show in the other four.
  for (const PrPoints& curve :
       {initial.curveLumaPoints, initial.curveRedPoints, initial.curveGreenPoints, initial.curveBluePoints}) {
    EXPECT_EQ(curve.get(), initial.curveRgbPoints.get());
  }
  EXPECT_NE(std::make_shared<PrAdjustState>(initial).get(), PrAdjustState::initial().get());
}

struct DefaultTestCase {
  const char* label;
  std::function<void(PrAdjustChanges&)> edit;
  // For a case without a reset this reads the other way round: the test must stay true, because
  // the edit lies in the crop.
  std::function<bool(const PrAdjustState&)> failingTest;  // the test the edit makes false
  std::optional<PrModule> reset;                          // the reset that makes it initial again
};

TEST(PrAdjustStateTest, DefaultTestsAndResets) {
  // The bound stops one short of the module count and so leaves out the last module. The crop
  // cases below hold only because that module is the crop.
  const auto allModules = [](const PrAdjustState& s) {
    for (std::size_t m = 0; m + 1 < kPrModuleCount; ++m) {
      if (!s.isModuleDefault(static_cast<PrModule>(m))) return false;
    }
    return true;
  };
  const std::vector<DefaultTestCase> cases = {
      {"hair volume unlinked", [](PrAdjustChanges& c) { c.hairVolumeLinked = false; },
       [](const PrAdjustState& s) { return s.isModuleDefault(PrModule::Hair); }, PrModule::Hair},
      {"constrain crop off", [](PrAdjustChanges& c) { c.lensConstrainCrop = false; },
       [](const PrAdjustState& s) { return s.isColorAdjustModulesDefault(); }, PrModule::Lens},
      {"quarter turns only", [](PrAdjustChanges& c) { c.cropRotation90 = 2; }, allModules, std::nullopt},
      {"vertical flip only", [](PrAdjustChanges& c) { c.cropFlipV = true; }, allModules, std::nullopt},
      {"skin preset 3 at 0.9", [](PrAdjustChanges& c) { c.skinPresetIndex = 3, c.skinPresetDegree = 0.9; },
       [](const PrAdjustState& s) { return s.isSkinDefault(); }, PrModule::Skin},
      {"identity curve with a middle point",
       [](PrAdjustChanges& c) {
         // The extra point lies on the straight line and leaves its shape alone, yet the curve no
         // longer counts as default: the points are compared, not the line they draw.
         c.curveLumaPoints = points({0, 0, 0.5, 0.5, 1, 1});
       },
       [](const PrAdjustState& s) { return s.isCurveDefault(); }, PrModule::PointCurves},
      {"identity curve reversed",
       [](PrAdjustChanges& c) {
         // These are the default's two end points in the opposite order, so order counts as well.
         c.curveRgbPoints = points({1, 1, 0, 0});
       },
       [](const PrAdjustState& s) { return s.isCurveDefault(); }, PrModule::PointCurves},
      {"sharpen radius 1.0000001", [](PrAdjustChanges& c) { c.sharpenRadius = 1.0000001; },
       [](const PrAdjustState& s) { return s.isColorAdjustModulesDefault(); }, PrModule::Detail},
      {"hsl", [](PrAdjustChanges& c) { c.hslAquaLum = 0.1; }, [](const PrAdjustState& s) { return s.isHslDefault(); },
       PrModule::Hsl},
  };
  for (const DefaultTestCase& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    PrAdjustChanges changes;
    testCase.edit(changes);
    const PrAdjustStatePtr state = PrAdjustState::initial()->copyWith(changes);
    // This check covers the whole state, the crop included, so it is false for the two crop cases
    // while the module tests still pass.
    EXPECT_FALSE(state->isSameAsInitial());
    if (testCase.reset) {
      EXPECT_FALSE(testCase.failingTest(*state));
      const PrAdjustStatePtr reset = prResetModule(*state, *testCase.reset);
      EXPECT_TRUE(testCase.failingTest(*reset));
      EXPECT_TRUE(reset->isSameAsInitial());
    } else {
      EXPECT_TRUE(testCase.failingTest(*state));  // no module test sees the crop
    }
  }
  const PrAdjustStatePtr unlinked = PrAdjustState::initial()->copyWith({.hairVolumeLinked = false});
  // The unlinked flag makes the hair module non-default, as the first case shows, but the face
  // test doesn't look at it.
  EXPECT_TRUE(unlinked->isFaceDefault());
  const PrAdjustStatePtr skinReset =
      prResetModule(*PrAdjustState::initial()->copyWith({.skinPresetIndex = 3}), PrModule::Skin);
  EXPECT_EQ(skinReset->skinPresetIndex, 0);
  // A reset restores the field's default, which is not zero here.
  EXPECT_EQ(skinReset->skinPresetDegree, 0.6);
}

TEST(PrAdjustStateTest, NegativeZeroIsDefaultButNaNNeverIsUntilItsModuleIsReset) {
  // Negative and positive zero compare equal as doubles, so a sign left over from arithmetic
  // doesn't count as an edit.
  EXPECT_TRUE(PrAdjustState::initial()->copyWith({.exposure = -0.0})->isSameAsInitial());
  for (const PrFieldInfo& field : prAdjustFields()) {
    if (field.kind != PrFieldKind::Real) continue;
    SCOPED_TRACE(field.name);
    PrAdjustState state = *PrAdjustState::initial();
    // The member pointer from the table writes straight into a local copy, which leaves the shared
    // initial state untouched for the next field.
    state.*field.real = kNaN;
    EXPECT_FALSE(state.isModuleDefault(field.module));
    EXPECT_FALSE(state.isSameAsInitial());
    // Asked directly, the crop module does notice the NaN. The reset is tried on the other modules
    // alone.
    if (field.module == PrModule::Crop) continue;
    EXPECT_TRUE(prResetModule(state, field.module)->isSameAsInitial());
  }
}

TEST(PrAdjustStateTest, ResetTouchesOnlyItsModule) {
  const PrAdjustStatePtr state = PrAdjustState::initial()->copyWith(
      {.globalTemperature = 0.3, .globalTint = -0.2, .exposure = 1.0, .contrast = 0.4});
  const PrAdjustStatePtr reset = prResetModule(*state, PrModule::Tone);
  // Temperature and tint were set in the same edit as exposure and contrast but don't belong to
  // the tone module, so they must come through its reset.
  EXPECT_EQ(reset->exposure, 0.0);
  EXPECT_EQ(reset->contrast, 0.0);
  EXPECT_EQ(reset->globalTemperature, 0.3);
  EXPECT_EQ(reset->globalTint, -0.2);
  EXPECT_TRUE(
      prResetModule(*PrAdjustState::initial()->copyWith({.curveRgbPoints = points({0, 1})}), PrModule::PointCurves)
          ->curveRgbPoints == prIdentityCurve());
}

TEST(PrAdjustStateTest, BodySkinDegreesFollowTheFace) {
  // With nothing to change, the function hands back the very pointer it was given. Callers can
  // compare pointers to see whether the rule altered the state.
  EXPECT_EQ(syncSkinBodyParamsWithFace(PrAdjustState::initial()).get(), PrAdjustState::initial().get());
  const PrAdjustStatePtr state = PrAdjustState::initial()->copyWith({.flawRemovalDegree = 0.5,
                                                                     .flawRemovalBodyDegree = 0.3,
                                                                     .retouchDegree = 0.4,
                                                                     .retouchBodyDegree = 0.2,
                                                                     .exposure = 2.0});
  const PrAdjustStatePtr synced = syncSkinBodyParamsWithFace(state);
  EXPECT_NE(synced.get(), state.get());
  EXPECT_EQ(synced->flawRemovalBodyDegree, 0.5);
  EXPECT_EQ(synced->retouchBodyDegree, 0.4);
  EXPECT_EQ(synced->flawRemovalDegree, 0.5);
  EXPECT_EQ(synced->retouchDegree, 0.4);
  for (const PrFieldInfo& field : prAdjustFields()) {
    // Comparing member pointers picks out the two body fields without relying on their names. All
    // other fields must come through the rule unchanged.
    if (field.real == &PrAdjustState::flawRemovalBodyDegree || field.real == &PrAdjustState::retouchBodyDegree)
      continue;
    EXPECT_TRUE(prFieldsEqual(*synced, *state, field)) << field.name;
  }
  // A second run finds the body degrees already equal to the face and returns its argument, so
  // applying the rule repeatedly is harmless.
  EXPECT_EQ(syncSkinBodyParamsWithFace(synced).get(), synced.get());
}

}  // namespace
