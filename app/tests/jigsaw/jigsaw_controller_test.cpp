// The jigsaw controller's operations: photo lists kept in step, selection through reorders and swaps, the
// drag-swap, scale and look changes with their offset rescaling, kinds and templates, and late answers.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

#include "entity/json_record_reader.h"
#include "jigsaw/data/svg_template.h"
#include "jigsaw/data/template_presets.h"
#include "jigsaw_controller_fixture.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// The controller is declared after the doubles it is built from, so it is destroyed first and
// never outlives them.
class JigsawControllerTest : public ::testing::Test {
 protected:
  // The SVG templates live in TemplatePresets itself, not in a controller, so a list loaded by one
  // test would still be there for the next. They are cleared before and after each test.
  void SetUp() override { TemplatePresets::setSvgTemplates({}); }
  // The gates open first because work held behind a closed one could not finish, and the drain
  // would wait out its five seconds. The presets are cleared after the drain so that nothing
  // finishing late fills them again.
  void TearDown() override {
    doubles.sizeGate.open();
    doubles.svgGate.open();
    controller.drainStartedWork(std::chrono::seconds(5));
    TemplatePresets::setSvgTemplates({});
  }

  // Photos "a", "b", "c", ... each with its own size and a distinguishing flip and offset.
  void addLettered(int count) {
    // Photo i measures (100 + i) × (50 + i) and gets the offset (i + 1, -(i + 1)), so "c" at index
    // 2 is 102 × 52 at (3, -3). The sizes are registered before the add, because the controller's
    // reads are answered from this map.
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      const QString path = QString(QChar('a' + i));
      doubles.sizes.insert(path, {uint32_t(100 + i), uint32_t(50 + i)});
      paths.append(path);
    }
    controller.addPhotos(paths);
    controller.drainStartedWork(std::chrono::seconds(5));
    for (int i = 0; i < count; ++i) controller.setImageCellOffset(i, QPointF(i + 1, -(i + 1)));
  }

  // Returns a reference, so a check after a further controller call reads the changed state
  // without fetching it again.
  const JigsawToolState& state() const { return controller.state(); }

  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
};

QString joined(const QList<QString>& photos) { return photos.join(QString()); }

// Each move is a from and to pair where "to" counts the gaps of the list before the photo is taken
// out. With "abc", {0, 2} puts "a" into the gap before "c" and gives "bac", and {0, 3} means the
// end.
struct ReorderCase {
  const char* name;
  int count, current;
  QList<std::pair<int, int>> moves;
  QString photos;
  int currentAfter;
};

TEST_F(JigsawControllerTest, ReordersMoveEveryListAndKeepTheSelectionOnItsPhoto) {
  const QList<ReorderCase> cases = {
      {"first to the end and back", 3, 0, {{0, 3}}, "bca", 2},
      {"then back to the front", 3, 0, {{0, 3}, {2, 0}}, "abc", 0},
      {"one before the selected moves after it", 3, 1, {{0, 2}}, "bac", 0},
      {"one after the selected moves before it", 4, 1, {{3, 0}}, "dabc", 2},
      {"an unselected move beyond the selection", 4, 0, {{2, 4}}, "abdc", 0},
  };
  // Each case gets its own doubles and controller, so order and selection cannot carry over from
  // the case before.
  for (const ReorderCase& c : cases) {
    JigsawControllerDoubles localDoubles;
    JigsawToolController local(jigsawTestDeps(localDoubles));
    QStringList paths;
    for (int i = 0; i < c.count; ++i) paths.append(QString(QChar('a' + i)));
    // The width marks the photo: 10 for "a", 11 for "b", 12 for "c". The offsets below use the
    // same index and only "a" is flipped, so a list left behind by a move shows up as a mismatch.
    for (int i = 0; i < c.count; ++i) localDoubles.sizes.insert(paths[i], {uint32_t(10 + i), 10});
    local.addPhotos(paths);
    local.drainStartedWork(std::chrono::seconds(5));
    for (int i = 0; i < c.count; ++i) local.setImageCellOffset(i, QPointF(i, 0));
    local.flipPhotoHorizontal(0);
    local.changeIndex(c.current);
    for (auto [from, to] : c.moves) local.reorderPhotos(from, to);
    EXPECT_EQ(joined(local.state().photos), c.photos) << c.name;
    EXPECT_EQ(local.state().currentIndex, c.currentAfter) << c.name;
    // Sizes, flips and offsets travel with their photos.
    for (int i = 0; i < c.count; ++i) {
      // The letter gives back the index the photo was added at. After "bca", place 0 holds "b", so
      // original is 1 and the checks expect the size 11 × 10, no flip and the offset (1, 0).
      const int original = local.state().photos[i][0].unicode() - 'a';
      EXPECT_EQ(local.state().imageSizes[i], QSize(10 + original, 10)) << c.name;
      EXPECT_EQ(local.state().imageTransforms[i].flipHorizontal, original == 0) << c.name;
      EXPECT_EQ(local.state().imageCellOffsets[i], QPointF(original, 0)) << c.name;
    }
  }
}

// "c" comes to place 0 with its 102 × 52 size and its flip, and the selection follows it from 2 to
// 0. Both swapped places lose their offsets, while "b" in the middle keeps (2, -2).
TEST_F(JigsawControllerTest, SwapsExchangePhotosSizesAndFlipsAndZeroBothOffsets) {
  addLettered(3);
  controller.flipPhotoHorizontal(2);
  controller.changeIndex(2);
  controller.swapPhotos(0, 2);
  EXPECT_EQ(joined(state().photos), QStringLiteral("cba"));
  EXPECT_EQ(state().imageSizes[0], QSize(102, 52));
  EXPECT_TRUE(state().imageTransforms[0].flipHorizontal);
  EXPECT_FALSE(state().imageTransforms[2].flipHorizontal);
  EXPECT_EQ(state().imageCellOffsets, (QList<QPointF>{QPointF(), QPointF(2, -2), QPointF()}));
  EXPECT_EQ(state().currentIndex, 0);

  // The spy starts after the real swap, so it counts the refused ones alone. With three photos the
  // valid places are 0 to 2: the pairs name the same place twice or reach outside, and must
  // neither change the order nor announce a change.
  QSignalSpy changes(&controller, &JigsawToolController::changed);
  for (auto [from, to] : QList<std::pair<int, int>>{{1, 1}, {-1, 0}, {0, 3}, {3, 0}}) controller.swapPhotos(from, to);
  EXPECT_EQ(joined(state().photos), QStringLiteral("cba"));
  EXPECT_EQ(changes.count(), 0);
}

// An absent hovered value means the mouse is over no cell, while -1 is a cell that holds no photo.
// The source is dereferenced without a check, so every row must set it.
struct DragCase {
  const char* name;
  std::optional<int> source, hovered;
  QString photos;
};

TEST_F(JigsawControllerTest, DragSwapEndsSwapOnlyOntoAnotherPhotoAndAlwaysClearTheDrag) {
  const QList<DragCase> cases = {
      {"onto another photo", 0, 2, "cba"},
      {"onto itself", 1, 1, "abc"},
      {"past the photos", 0, 3, "abc"},
      {"onto an empty cell (-1)", 0, -1, "abc"},
      {"with nothing hovered", 0, std::nullopt, "abc"},
  };
  for (const DragCase& c : cases) {
    JigsawControllerDoubles localDoubles;
    JigsawToolController local(jigsawTestDeps(localDoubles));
    local.addPhotos({"a", "b", "c"});
    local.startDragSwap(*c.source);
    local.updateDragMousePosition(QPointF(5, 5));
    local.updateHoveredCellIndex(c.hovered);
    // Attached once the drag is set up, so it counts what endDragSwap announces. Even a drag that
    // swaps nothing must signal at least once, because the drag fields were cleared.
    QSignalSpy changes(&local, &JigsawToolController::changed);
    local.endDragSwap();
    EXPECT_EQ(joined(local.state().photos), c.photos) << c.name;
    EXPECT_FALSE(local.state().dragSourceIndex.has_value()) << c.name;
    EXPECT_FALSE(local.state().dragMousePosition.has_value()) << c.name;
    EXPECT_FALSE(local.state().hoveredCellIndex.has_value()) << c.name;
    EXPECT_GE(changes.count(), 1) << c.name;
    // The size reads begun by the add finish before the local controller and its doubles go out of
    // scope.
    local.drainStartedWork(std::chrono::seconds(5));
  }
}

TEST_F(JigsawControllerTest, RemovingTheLastPhotoClearsHasExportedAndAsksForAFit) {
  addLettered(1);
  controller.changeIndex(0);
  controller.applyAutoScale(50);  // clears the fit request of the first add
  // Without this check the request left by the first add could satisfy the needsAutoScale
  // expectation at the end, even if the removal asked for nothing.
  ASSERT_FALSE(state().needsAutoScale);
  controller.removePhoto(0);
  EXPECT_TRUE(state().photos.isEmpty());
  EXPECT_TRUE(state().imageSizes.isEmpty());
  EXPECT_TRUE(state().imageTransforms.isEmpty());
  EXPECT_TRUE(state().imageCellOffsets.isEmpty());
  EXPECT_FALSE(state().hasExported);
  EXPECT_TRUE(state().needsAutoScale);
  // With no photos left the index rests at 0, not at the -1 that a change of kind sets.
  EXPECT_EQ(state().currentIndex, 0);
}

// offsetFactor is the new scale divided by the old one: from 50 to 100 it is 2, so an offset of
// (10, -4) becomes (20, -8).
struct ScaleCase {
  const char* name;
  double scaleBefore;
  std::optional<QString> text;
  double scaleAfter;
  QString shown;
  double offsetFactor;
};

// Percent signs are dropped wherever they stand, so "%33.9%" reads as 33.9. The shown text cuts
// the fraction off and gives "33%", while the stored scale keeps it. Text that is no number falls
// back to 100.
TEST_F(JigsawControllerTest, ScaleTextsSetTheScaleAndRescaleTheOffsets) {
  const QList<ScaleCase> cases = {
      {"not a number", 50, QStringLiteral("abc%"), 100, "100%", 2},
      {"the same scale", 50, QStringLiteral("50%"), 50, "50%", 1},
      {"a fraction", 200, QStringLiteral("%33.9%"), 33.9, "33%", 33.9 / 200},
  };
  for (const ScaleCase& c : cases) {
    JigsawControllerDoubles localDoubles;
    JigsawToolController local(jigsawTestDeps(localDoubles));
    local.addPhotos({"a"});
    local.changeScale(QString::number(c.scaleBefore));
    // Set after the first scale change, so that only the change under test rescales it. For the
    // step from 200 to 33.9, x goes from 10 to 1.695.
    local.setImageCellOffset(0, QPointF(10, -4));
    local.addPhotos({});  // no fit request from an add to a non-empty list
    local.changeScale(c.text);
    EXPECT_DOUBLE_EQ(local.state().scale, c.scaleAfter) << c.name;
    EXPECT_EQ(local.state().scaleText, c.shown) << c.name;
    EXPECT_FALSE(local.state().needsAutoScale) << c.name;
    EXPECT_NEAR(local.state().imageCellOffsets[0].x(), 10 * c.offsetFactor, 1e-9) << c.name;
    EXPECT_NEAR(local.state().imageCellOffsets[0].y(), -4 * c.offsetFactor, 1e-9) << c.name;
    local.drainStartedWork(std::chrono::seconds(5));
  }
  QSignalSpy changes(&controller, &JigsawToolController::changed);
  // No text at all leaves everything as it is and signals nothing, unlike unreadable text, which
  // sets the scale to 100.
  controller.changeScale(std::nullopt);
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(JigsawControllerTest, AutoScaleAppliesOnceWhileAFitIsRequested) {
  addLettered(2);
  ASSERT_TRUE(state().needsAutoScale);
  // A drag offset other than zero is needed here for its reset by the fit to be visible.
  controller.updateDragOffset(QPointF(7, 8));
  controller.applyAutoScale(73.4);
  EXPECT_DOUBLE_EQ(state().scale, 73.4);
  EXPECT_EQ(state().scaleText, QStringLiteral("73%"));
  EXPECT_EQ(state().dragOffset, QPointF());
  EXPECT_EQ(state().imageCellOffsets, (QList<QPointF>{QPointF(), QPointF()}));
  // The first fit used up the request, so this second one is ignored and the scale stays at 73.4.
  controller.applyAutoScale(20);
  EXPECT_DOUBLE_EQ(state().scale, 73.4);
}

TEST_F(JigsawControllerTest, SpacingAndBorderRoundAndRescaleOnlyGridOffsets) {
  addLettered(1);
  controller.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());  // 1 × 2 grid
  controller.setImageCellOffset(0, QPointF(10, 10));

  controller.changeSpacing(14.6);  // rounds to 15, the current spacing: nothing rescaled
  EXPECT_EQ(state().spacing, 15);
  EXPECT_EQ(state().imageCellOffsets[0], QPointF(10, 10));

  controller.changeSpacing(24.5);  // halves away from zero: 25
  EXPECT_EQ(state().spacing, 25);
  // With border and spacing both at 15, d is 0.97 * 600 / 2 = 291. Going to spacing 25 gives (291
  // - 15) / (291 - 9) = 276 / 282, so the offset shrinks from 10 to about 9.79.
  const double r = 600, d = (1 - 0.15 * 0.2) * r / 2;
  const double spacingFactor = (d - r * 0.25 * 0.1) / (d - 0.15 * r * 0.1);
  EXPECT_NEAR(state().imageCellOffsets[0].x(), 10 * spacingFactor, 1e-9);

  controller.changeBorderWidth(40);
  // The border goes from 15 to 40, a factor of 0.92 / 0.97. It multiplies the offset the spacing
  // change already shrank, which ends near 9.28.
  const double borderFactor = (1 - 0.4 * 0.2) / (1 - 0.15 * 0.2);
  EXPECT_NEAR(state().imageCellOffsets[0].x(), 10 * spacingFactor * borderFactor, 1e-9);

  // With an SVG template selected, border and spacing are still rounded and stored, but the offset
  // stays at (10, 10).
  controller.selectTemplate(SvgTemplate{1, "s", "http://h/1.svg", 2, 0}.toJigsawTemplate());
  controller.setImageCellOffset(0, QPointF(10, 10));
  controller.changeBorderWidth(60.4);
  controller.changeSpacing(3);
  EXPECT_EQ(state().borderWidth, 60);
  EXPECT_EQ(state().spacing, 3);
  EXPECT_EQ(state().imageCellOffsets[0], QPointF(10, 10));
  // Halves round away from zero below zero too, so -2.5 becomes -3, and the negative value is
  // stored as it is.
  controller.changeShadowBlur(-2.5);
  EXPECT_EQ(state().shadowBlur, -3);
}

TEST_F(JigsawControllerTest, TemplateKindWithoutATemplateChoosesTheFirstTwoPhotoGrid) {
  // No photo has been added: the kind picks its template from the two-photo group whatever the
  // list holds.
  controller.changeJigsawType(2);
  ASSERT_TRUE(state().selectedTemplate.has_value());
  EXPECT_EQ(state().selectedTemplate->id, QStringLiteral("grid_2_1"));
  EXPECT_EQ(state().jigsawWidth, 1200);
  EXPECT_EQ(state().jigsawHeight, 1200);
  EXPECT_EQ(state().templateWidth, 0);  // chosen without the steps of a selection
  EXPECT_TRUE(state().needsAutoScale);
  EXPECT_EQ(state().currentIndex, -1);

  // Back to the long image: its own sizes, 0 meaning automatic.
  controller.changeJigsawType(1);
  EXPECT_EQ(state().jigsawWidth, 0);
  EXPECT_EQ(state().jigsawHeight, 0);
}

TEST_F(JigsawControllerTest, LongImageTypeChangesResetTheCrossSide) {
  // These calls give the fields values other than their resets, so the checks below can tell that
  // the type change cleared them.
  controller.changeIndex(3);
  controller.updateDragOffset(QPointF(4, 4));
  controller.setJigsawSize(800, 900);
  controller.changeLongImageType(2);
  EXPECT_EQ(state().longImageType, 2);
  EXPECT_EQ(state().currentIndex, -1);
  EXPECT_EQ(state().dragOffset, QPointF());
  EXPECT_EQ(state().jigsawWidth, 0);
  EXPECT_EQ(state().jigsawHeight, 0);
  EXPECT_TRUE(state().needsAutoScale);
}

TEST_F(JigsawControllerTest, ALateSizeReadStoresOnlyIntoTheEntryItWasAskedFor) {
  doubles.sizes = {{"a", {300, 200}}, {"b", {40, 30}}, {"new", {70, 70}}, {"zero", {0, 10}}};
  // The closed gate holds back all size answers until the list has been rearranged. It goes from
  // a, b, zero to b, a, zero, then new, a, zero, and ends as new, a.
  doubles.sizeGate.close();
  controller.addPhotos({"a", "b", "zero"});
  controller.swapPhotos(0, 1);        // a's answer must follow a to position 1
  controller.replacePhoto(0, "new");  // b's answer must not land on its replacement
  controller.removePhoto(2);          // the unreadable size is gone with its photo
  doubles.sizeGate.open();
  controller.drainStartedWork(std::chrono::seconds(5));
  EXPECT_EQ(state().imageSizes, (QList<std::optional<QSize>>{QSize(70, 70), QSize(300, 200)}));
  // A failed read stores nothing.
  controller.addPhoto("missing");
  controller.drainStartedWork(std::chrono::seconds(5));
  // The photo stays in the list without a size, and the index points at it.
  EXPECT_FALSE(state().imageSizes[2].has_value());
  EXPECT_EQ(state().currentIndex, 2);
}

TEST_F(JigsawControllerTest, SvgListLoadsOnceAndAnIllFormedEnvelopeIsTriedAgain) {
  doubles.listEnvelope = QJsonObject{{"data", QJsonArray{}}};  // no code: refused
  // The refused answer leaves the loaded flag off, which is what lets the next call ask the server
  // again.
  EXPECT_THROW(runUntilDone(controller.loadSvgTemplates()), JsonRecordError);
  EXPECT_FALSE(state().svgTemplatesLoaded);
  doubles.listEnvelope = QJsonObject{
      {"code", "0000"}, {"data", QJsonArray{QJsonObject{{"id", 12}, {"photoCount", 12}, {"url", "http://h/12.svg"}}}}};
  runUntilDone(controller.loadSvgTemplates());
  EXPECT_TRUE(state().svgTemplatesLoaded);
  EXPECT_EQ(TemplatePresets::getAvailablePhotoCounts().last(), 12);
  runUntilDone(controller.loadSvgTemplates());
  // Three calls make two requests: the refused one and the good one. The third finds the list
  // loaded and asks for nothing.
  EXPECT_EQ(doubles.listRequests, 2);
}

// slot-1 is written before slot-0, and slot-0 has no x or y. The parse must therefore order the
// slots by id and take a missing coordinate as 0.
const char kTwoSlotSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 600\"><rect id=\"slot-1\" x=\"400\" width=\"400\" "
    "height=\"600\"/><rect id=\"slot-0\" width=\"400\" height=\"600\"/></svg>";

TEST_F(JigsawControllerTest, SelectingAnSvgTemplateParsesItsFileIntoTheSelection) {
  doubles.svgTexts.insert("http://h/1.svg", kTwoSlotSvg);
  // The listed template carries a url but no parsed layout. The slots arrive after the download,
  // so the drain must come before the checks.
  const JigsawTemplate listed = SvgTemplate{1, "s", "http://h/1.svg", 2, 0}.toJigsawTemplate();
  controller.selectTemplate(listed);
  controller.drainStartedWork(std::chrono::seconds(5));
  ASSERT_TRUE(state().hasTemplateOfType(TemplateType::svg));
  const SvgLayout& layout = *state().selectedTemplate->svg();
  ASSERT_EQ(layout.slots.size(), 2);
  EXPECT_EQ(layout.slots[0].bounds, QRectF(0, 0, 400, 600));
  EXPECT_EQ(layout.svgContent, QString(kTwoSlotSvg));
  // The width of 800 and the height of 600 come from the file's viewBox.
  EXPECT_EQ(state().jigsawWidth, 800);
  EXPECT_EQ(state().templateHeight, 600);
}

// The gate holds the first download until the grid is chosen. Its parse must then change neither
// the selected template nor the grid's width of 1200.
TEST_F(JigsawControllerTest, ALateSvgParseIsDroppedWhenAnotherSelectionCameBetween) {
  doubles.svgTexts.insert("http://h/1.svg", kTwoSlotSvg);
  const JigsawTemplate listed = SvgTemplate{1, "s", "http://h/1.svg", 2, 0}.toJigsawTemplate();
  doubles.svgGate.close();
  controller.selectTemplate(listed);
  controller.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());
  doubles.svgGate.open();
  controller.drainStartedWork(std::chrono::seconds(5));
  EXPECT_EQ(state().selectedTemplate->id, QStringLiteral("grid_2_1"));
  EXPECT_EQ(state().jigsawWidth, 1200);

  // The same template picked again while the first download is under way: only the newest parse lands,
  // and an unreachable file leaves the selection unparsed.
  doubles.svgGate.close();
  controller.selectTemplate(listed);
  // Both selections have the id 1 and differ in their url, so comparing ids alone would let the
  // parse of 1.svg land in this one. The url has no registered text, so the slots stay empty and
  // the width remains 1200.
  controller.selectTemplate(SvgTemplate{1, "s", "http://h/gone.svg", 2, 0}.toJigsawTemplate());
  doubles.svgGate.open();
  controller.drainStartedWork(std::chrono::seconds(5));
  EXPECT_TRUE(state().selectedTemplate->svg()->slots.isEmpty());
  EXPECT_EQ(state().jigsawWidth, 1200);
}

}  // namespace
