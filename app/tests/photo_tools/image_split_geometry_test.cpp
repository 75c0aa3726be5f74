// The image split's model: lines from the settings, the pieces they cut (sizes and order), the
// pixels-per-piece entry, dragged guides kept a pixel apart, strip centres, and the rulers' steps.
#include <gtest/gtest.h>

#include <vector>

#include "photo_tools/data/image_split_geometry.h"
#include "photo_tools/data/split_ruler_steps.h"

namespace {

// The rectangles are reduced to one plain number each, in the order splitPieceRects gave them. An
// equality check on the result therefore tests both sizes and order, and a mismatch prints as a
// short list of integers.
std::vector<int> widths(const std::vector<QRect>& pieces) {
  std::vector<int> result;
  for (const QRect& piece : pieces) result.push_back(piece.width());
  return result;
}

std::vector<int> heights(const std::vector<QRect>& pieces) {
  std::vector<int> result;
  for (const QRect& piece : pieces) result.push_back(piece.height());
  return result;
}

// One row of the strip test. The equal kind reads count and the precise kind reads precise, so a
// row leaves a 4 or an empty text in the field it does not use. The name becomes the end of the
// test's own name, which gtest wants unique and made of letters, digits and underscores.
struct StripCase {
  const char* name;
  PtSplitAxisMode mode;
  PtSplitKind kind;
  int count;
  const char* precise;
  QSize size;
  std::vector<int> extents;  // along the mode's axis, in writing order
};

class SplitStripTest : public testing::TestWithParam<StripCase> {};

TEST_P(SplitStripTest, PiecesCoverThePhotoAlongTheAxis) {
  const StripCase& c = GetParam();
  PtSplitSettings settings;
  settings.axisMode = c.mode;
  settings.splitKind = c.kind;
  settings.equalCount = c.count;
  // The entry's text goes through the real parser, so a row covers reading and cutting together: "
  // 42 " arrives as 42, while "0x10" arrives as -1, which has to give no lines and therefore a
  // single piece.
  settings.precisePx = splitParsePrecisePx(QString::fromUtf8(c.precise));
  const PtSplitLines lines = splitComputeLines(settings, c.size);
  const std::vector<QRect> pieces = splitPieceRects(lines, c.mode, c.size);
  const bool vertical = c.mode == PtSplitAxisMode::Vertical;
  EXPECT_EQ(vertical ? widths(pieces) : heights(pieces), c.extents);
  // Across the cut a piece spans the whole photo: vertical cuts leave each height at the photo's
  // height, horizontal cuts leave each width at its width.
  for (const QRect& piece : pieces) EXPECT_EQ(vertical ? piece.height() : piece.width(), vertical ? c.size.height() : c.size.width());
  EXPECT_EQ(splitPieceCount(lines, c.mode, c.size), qint64(pieces.size()));
  // next is the sum of the extents seen so far, which is where the following piece must begin. For
  // three_of_ten the starts checked are 0, 3 and 6. As the extents add up to the photo's size, the
  // pieces also reach its far edge.
  int next = 0;
  for (const QRect& piece : pieces) {
    EXPECT_EQ(vertical ? piece.left() : piece.top(), next) << "pieces follow each other without gaps";
    next += vertical ? piece.width() : piece.height();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, SplitStripTest,
    testing::Values(
        StripCase{"one_strip", PtSplitAxisMode::Vertical, PtSplitKind::Equal, 1, "", {100, 40}, {100}},
        StripCase{"three_of_ten", PtSplitAxisMode::Vertical, PtSplitKind::Equal, 3, "", {10, 5}, {3, 3, 4}},
        StripCase{"four_strips_of_three_px", PtSplitAxisMode::Vertical, PtSplitKind::Equal, 4, "", {3, 5}, {1, 1, 1}},
        StripCase{"precise_300_on_1000", PtSplitAxisMode::Vertical, PtSplitKind::Precise, 4, "300", {1000, 20}, {300, 300, 300, 100}},
        StripCase{"precise_29_on_100", PtSplitAxisMode::Vertical, PtSplitKind::Precise, 4, "29", {100, 20}, {28, 29, 30, 13}},
        StripCase{"precise_horizontal", PtSplitAxisMode::Horizontal, PtSplitKind::Precise, 4, " 42 ", {10, 100}, {42, 42, 16}},
        StripCase{"precise_the_size", PtSplitAxisMode::Vertical, PtSplitKind::Precise, 4, "1000", {1000, 20}, {1000}},
        StripCase{"precise_above_the_size", PtSplitAxisMode::Horizontal, PtSplitKind::Precise, 4, "5000", {30, 1000}, {1000}},
        StripCase{"precise_invalid_is_one_piece", PtSplitAxisMode::Vertical, PtSplitKind::Precise, 4, "0x10", {1000, 20}, {1000}}),
    [](const testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// The comparison is exact, so each line has to be the double nearest to its own multiple, as 900 /
// 1000 is. Adding 0.3 three times gives 0.8999999999999999 and would fail here. The vertical list
// comes first in PtSplitLines, and the axis is left at its default, which is vertical.
TEST(SplitLinesTest, PreciseThreeHundredOnAThousandLiesOnItsMultiples) {
  PtSplitSettings settings;
  settings.splitKind = PtSplitKind::Precise;
  settings.precisePx = 300;
  EXPECT_EQ(splitComputeLines(settings, {1000, 10}), (PtSplitLines{{0.3, 0.6, 0.9}, {}}));
  EXPECT_EQ(splitComputeLines(settings, {}), PtSplitLines{}) << "no photo, no lines";
}

TEST(SplitLinesTest, GridCutsRowByRowFromTheTopLeft) {
  PtSplitSettings settings;
  settings.axisMode = PtSplitAxisMode::Grid;
  settings.gridRows = 2;
  settings.gridCols = 3;
  settings.splitKind = PtSplitKind::Precise;  // the grid ignores the kind
  const QSize size(300, 200);
  const std::vector<QRect> pieces = splitPieceRects(splitComputeLines(settings, size), PtSplitAxisMode::Grid, size);
  // Columns run fastest: the three 100 × 100 cells of the upper row come first, then the three of
  // the lower row. A change to this order would change which cell gets which place in the list.
  EXPECT_EQ(pieces, (std::vector<QRect>{{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100},
                                        {0, 100, 100, 100}, {100, 100, 100, 100}, {200, 100, 100, 100}}));
}

// A limit of 999 parts means 998 lines, since n parts need n - 1 cuts. The same limit holds for
// the equal count and for grid columns. At the other end, 0 rows behaves like one row and gives no
// horizontal line.
TEST(SplitLinesTest, CountsAboveTheLimitAreCutBackTo999) {
  PtSplitSettings settings;
  settings.axisMode = PtSplitAxisMode::Horizontal;
  settings.equalCount = 5000;
  EXPECT_EQ(splitComputeLines(settings, {10, 5000}).horizontal.size(), 998u);
  settings.axisMode = PtSplitAxisMode::Grid;
  settings.gridRows = 0;
  settings.gridCols = 1200;
  const PtSplitLines grid = splitComputeLines(settings, {5000, 10});
  EXPECT_TRUE(grid.horizontal.empty());
  EXPECT_EQ(grid.vertical.size(), 998u);
}

// Lines one pixel apart can land on the same pixel when turned back from fractions: the count and the
// rectangles agree whatever falls together.
TEST(SplitLinesTest, CountsPiecesWithoutMakingThem) {
  // The precise kind is not bound by the 999 limit: 1 px on a width of 6000 asks for 5999 lines.
  PtSplitSettings onePixel;
  onePixel.splitKind = PtSplitKind::Precise;
  onePixel.precisePx = 1;
  const QSize wide(6000, 40);
  const PtSplitLines strips = splitComputeLines(onePixel, wide);
  EXPECT_EQ(splitPieceCount(strips, PtSplitAxisMode::Vertical, wide),
            qint64(splitPieceRects(strips, PtSplitAxisMode::Vertical, wide).size()));
  // A loose lower bound is used because the exact number depends on how many fractions round down
  // onto a neighbour's pixel, and such an empty strip is not counted. What has to hold exactly is
  // the agreement with the rectangles, checked just above.
  EXPECT_GT(splitPieceCount(strips, PtSplitAxisMode::Vertical, wide), 5000);
  PtSplitSettings grid;
  grid.axisMode = PtSplitAxisMode::Grid;
  grid.gridRows = grid.gridCols = 999;
  const QSize square(2000, 2000);
  const PtSplitLines cells = splitComputeLines(grid, square);
  EXPECT_EQ(splitPieceCount(cells, PtSplitAxisMode::Grid, square),
            qint64(splitPieceRects(cells, PtSplitAxisMode::Grid, square).size()));
  // With 999 cells on 2000 pixels each cell is a little over 2 pixels wide, so no two cuts can
  // share a pixel and the count is the full product, 998001.
  EXPECT_EQ(splitPieceCount(cells, PtSplitAxisMode::Grid, square), 999 * 999);
}

// The value has three kinds of outcome: nothing for a blank entry, -1 for a text that is not a
// positive whole number, and otherwise the number itself. Blank and wrong must stay apart because
// the export answers them with different messages.
struct EntryCase {
  const char* text;
  std::optional<qint64> value;
};

class SplitEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(SplitEntryTest, ReadsADecimalCountOfPixels) {
  EXPECT_EQ(splitParsePrecisePx(QString::fromUtf8(GetParam().text)), GetParam().value) << GetParam().text;
}

// Spaces around the number and a leading plus are accepted. A leading zero does not switch to
// octal, so "010" is ten, and a hexadecimal prefix, a unit or a decimal point makes the whole text
// wrong. Zero and "-5" both end as -1, so a negative entry never comes through as its own value.
INSTANTIATE_TEST_SUITE_P(Entries, SplitEntryTest,
                         testing::Values(EntryCase{"", std::nullopt}, EntryCase{"   ", std::nullopt},
                                         EntryCase{"abc", -1}, EntryCase{"0", -1}, EntryCase{"-5", -1},
                                         EntryCase{"0x10", -1}, EntryCase{"12px", -1}, EntryCase{"4.5", -1},
                                         EntryCase{" 42 ", 42}, EntryCase{"+7", 7}, EntryCase{"010", 10}));

// The index counts from 0 in the list of vertical lines, and delta is a fraction of the photo's
// width, not pixels: 0.1 on a width of 100 is ten pixels. The after list holds all three lines, so
// an unwanted move of a neighbour shows up too.
struct DragCase {
  const char* name;
  int index;
  double delta;
  std::vector<double> after;
};

class SplitDragTest : public testing::TestWithParam<DragCase> {};

TEST_P(SplitDragTest, DraggedLineKeepsOnePixelFromNeighboursAndEdges) {
  const DragCase& c = GetParam();
  const QSize size(100, 50);
  PtSplitSettings settings;  // four vertical strips: 0.25, 0.5, 0.75
  const PtSplitLines computed = splitComputeLines(settings, size);
  PtSplitManualGuides manual;
  // The drag reads the computed lines but writes to the manual guides, which start out empty.
  // After the first drag they hold a full list for that axis, the untouched lines included, while
  // the other axis stays unset.
  EXPECT_TRUE(splitDragGuide(manual, computed, size, true, c.index, c.delta));
  ASSERT_TRUE(manual.vertical.has_value());
  ASSERT_EQ(manual.vertical->size(), c.after.size());
  for (size_t i = 0; i < c.after.size(); ++i) EXPECT_NEAR((*manual.vertical)[i], c.after[i], 1e-12) << i;
  EXPECT_FALSE(manual.horizontal.has_value());
  // With as many manual lines as computed ones, the manual list is the one in force.
  EXPECT_EQ(splitEffectiveLines(computed, manual).vertical, *manual.vertical);
}

// One pixel of a width of 100 is 0.01. A pull of a whole width to the left therefore stops the
// middle line at 0.25 + 0.01 = 0.26, and one to the right at 0.75 - 0.01 = 0.74. The photo's edges
// count like neighbours, which gives 0.01 and 0.99.
INSTANTIATE_TEST_SUITE_P(
    Drags, SplitDragTest,
    testing::Values(DragCase{"free_move", 1, 0.1, {0.25, 0.6, 0.75}},
                    DragCase{"stops_before_left_neighbour", 1, -1.0, {0.25, 0.26, 0.75}},
                    DragCase{"stops_before_right_neighbour", 1, 1.0, {0.25, 0.74, 0.75}},
                    DragCase{"stops_inside_left_edge", 0, -1.0, {0.01, 0.5, 0.75}},
                    DragCase{"stops_inside_right_edge", 2, 1.0, {0.25, 0.5, 0.99}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST(SplitDragTest, NothingMovesWithoutAPhotoALineOrAMovement) {
  PtSplitSettings settings;
  const PtSplitLines computed = splitComputeLines(settings, {100, 50});
  PtSplitManualGuides manual;
  // The three refusals share one set of guides, so the check at the end shows that none of them
  // left a list behind. A refused drag must not create one, or the lines would count as moved by
  // hand.
  EXPECT_FALSE(splitDragGuide(manual, computed, {100, 50}, true, 0, 0.0));
  EXPECT_FALSE(splitDragGuide(manual, computed, {100, 50}, false, 0, 0.1)) << "no horizontal lines";
  EXPECT_FALSE(splitDragGuide(manual, computed, {}, true, 0, 0.1));
  EXPECT_FALSE(manual.vertical.has_value());
}

TEST(SplitDragTest, ManualLinesCountOnlyWhileTheSettingsGiveAsMany) {
  const QSize size(100, 50);
  PtSplitSettings settings;
  PtSplitManualGuides manual;
  ASSERT_TRUE(splitDragGuide(manual, splitComputeLines(settings, size), size, true, 0, 0.05));
  settings.equalCount = 3;
  // Three manual lines do not fit the two that 3 strips need, so the computed ones are returned.
  // The manual list is passed over, not erased: back at 4 strips it applies again, with its first
  // line at 0.25 + 0.05.
  EXPECT_EQ(splitEffectiveLines(splitComputeLines(settings, size), manual), splitComputeLines(settings, size));
  settings.equalCount = 4;
  EXPECT_EQ(splitEffectiveLines(splitComputeLines(settings, size), manual).vertical,
            (std::vector<double>{0.3, 0.5, 0.75}));
}

// The lines may arrive unsorted. From 0.5 and 0.25 the strip edges become 0, 0.25, 0.5 and 1, with
// midpoints 0.125, 0.375 and 0.75. Without a line the photo is a single strip centred at 0.5, and
// a grid has no strips, so it gets no centres.
TEST(SplitStripCentresTest, MidpointsOfTheStripsInAscendingOrder) {
  EXPECT_EQ(splitStripCentres({{0.5, 0.25}, {}}, PtSplitAxisMode::Vertical), (std::vector<double>{0.125, 0.375, 0.75}));
  EXPECT_EQ(splitStripCentres({{}, {0.5}}, PtSplitAxisMode::Horizontal), (std::vector<double>{0.25, 0.75}));
  EXPECT_EQ(splitStripCentres({{}, {}}, PtSplitAxisMode::Vertical), (std::vector<double>{0.5}));
  EXPECT_TRUE(splitStripCentres({{0.5}, {0.5}}, PtSplitAxisMode::Grid).empty());
}

struct RulerCase {
  int span;
  double length;
  PtSplitRulerSteps steps;
};

class SplitRulerStepTest : public testing::TestWithParam<RulerCase> {};

TEST_P(SplitRulerStepTest, RoundStepsAboutEveryFiftyTwoUnits) {
  EXPECT_EQ(splitRulerSteps(GetParam().span, GetParam().length), GetParam().steps)
      << GetParam().span << " px under " << GetParam().length;
}

// The three steps are the pixels between major ticks, the pixels between minor ticks, and how many
// majors go to one label. The first row thus means majors each 200 px, minors each 40 and a label
// at each 400. A span of 0 or a length of 1 falls back to 100, 20 and 1.
INSTANTIATE_TEST_SUITE_P(Rulers, SplitRulerStepTest,
                         testing::Values(RulerCase{3000, 900, {200, 40, 2}}, RulerCase{50, 1000, {2, 1, 2}},
                                         RulerCase{0, 900, {100, 20, 1}}, RulerCase{500, 1, {100, 20, 1}},
                                         RulerCase{4000, 300, {500, 100, 1}},
                                         RulerCase{5'000'000, 100, {50000, 10000, 8}}));

std::vector<int> values(const std::vector<PtSplitRulerTick>& ticks, bool major, bool labelledOnly = false) {
  std::vector<int> result;
  for (const PtSplitRulerTick& tick : ticks)
    if (tick.major == major && (!labelledOnly || tick.labelled)) result.push_back(tick.value);
  return result;
}

TEST(SplitRulerTicksTest, WholeWidthUnderNineHundredUnits) {
  const std::vector<PtSplitRulerTick> ticks = splitRulerTicks(3000, 0, 3000, 900);
  std::vector<int> majors, labels;
  for (int v = 0; v <= 3000; v += 200) majors.push_back(v);
  // Labels stop at 2800, the last multiple of 400 that fits, so the major tick at 3000 is expected
  // to carry none.
  for (int v = 0; v <= 3000; v += 400) labels.push_back(v);
  EXPECT_EQ(values(ticks, true), majors);
  EXPECT_EQ(values(ticks, true, true), labels);
  const std::vector<int> minors = values(ticks, false);
  ASSERT_EQ(minors.size(), 15u * 4u) << "four minors after every major but the last";
  EXPECT_EQ(std::vector<int>(minors.begin(), minors.begin() + 4), (std::vector<int>{40, 80, 120, 160}));
  EXPECT_DOUBLE_EQ(ticks.back().position, 900);
}

TEST(SplitRulerTicksTest, VisibleRangeStartsAtItsFirstMultiple) {
  // The visible range is 50 pixels over 1000 units, so one pixel takes 20 units and the steps are
  // 2 and 1 with a label on each second major. Ticks begin with the first major, 102, at position
  // 20; pixel 101 is a multiple of the minor step but gets no tick.
  const std::vector<PtSplitRulerTick> ticks = splitRulerTicks(3000, 101, 151, 1000);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front().value, 102);
  EXPECT_TRUE(ticks.front().major);
  EXPECT_DOUBLE_EQ(ticks.front().position, 1.0 / 50 * 1000);
  EXPECT_EQ(values(ticks, false).front(), 103);
  // Labels follow the value, not the place in the list: 104 is a multiple of 4 and 102 is not,
  // though 102 is the first tick. The same pixels keep their labels while the range slides.
  EXPECT_EQ(values(ticks, true, true).front(), 104);
  EXPECT_EQ(values(ticks, true).back(), 150);
  EXPECT_TRUE(splitRulerTicks(0, 0, 10, 500).empty());
  EXPECT_EQ(values(splitRulerTicks(10, 8, 3, 500), true).back(), 10) << "an empty range shows the whole";
}

struct RangeCase {
  const char* name;
  PtSplitRulerView view;
  std::pair<int, int> range;
};

class SplitRulerRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(SplitRulerRangeTest, PixelsUnderTheRuler) {
  EXPECT_EQ(splitRulerPixelRange(3000, GetParam().view), GetParam().range);
}

// In the zoomed case 900 units of content at scale 2 are 1800 across and lie 900 to the left, so
// the view shows the second half, pixels 1500 to 3000. The thin ruler is 0.2 units long, too short
// to measure by, so the view's 900 units count: 450 / 1800 and 1350 / 1800 of 3000 give 750 and
// 2250. A content size of 0 gives the whole photo.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SplitRulerRangeTest,
    testing::Values(RangeCase{"fitted", {30, 930, 900, 0, 1, 900}, {0, 3000}},
                    RangeCase{"zoomed_in_and_panned", {30, 930, 900, -900, 2, 900}, {1500, 3000}},
                    RangeCase{"left_part_cut_by_canvas", {330, 930, 900, 300, 1, 600}, {0, 3000}},
                    RangeCase{"thin_ruler_means_whole_view", {500, 500.2, 900, -450, 2, 900}, {750, 2250}},
                    RangeCase{"no_content", {30, 930, 900, 0, 1, 0}, {0, 3000}}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// The share is rounded to the nearest percent with halves going up, so 12.5 shows as 13%. The
// dashes stand for a zoom that is not known yet.
TEST(SplitZoomTextTest, WholePercentOrDashes) {
  EXPECT_EQ(splitZoomText(900.0 / 3000.0), QStringLiteral("30%"));
  EXPECT_EQ(splitZoomText(0.125), QStringLiteral("13%"));
  EXPECT_EQ(splitZoomText(std::nullopt), QStringLiteral("--"));
}

}  // namespace
