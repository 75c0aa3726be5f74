// The built-in grids as listed, and the counts and lists once SVG templates join them.
#include <gtest/gtest.h>

#include <QSet>

#include "jigsaw/data/svg_template.h"
#include "jigsaw/data/template_presets.h"

namespace {

// Keeps the list's order, so comparing ids also checks the order in which templates are listed.
QStringList idsOf(const QList<JigsawTemplate>& templates) {
  QStringList ids;
  for (const JigsawTemplate& t : templates) ids.append(t.id);
  return ids;
}

// The order number is 0 for all of them, so the lists below can keep their order just by position.
// The id determines the name and address too.
JigsawTemplate svgTemplate(int id, int count) {
  return SvgTemplate{id, QStringLiteral("t%1").arg(id), QStringLiteral("http://x/%1.svg").arg(id), count, 0}
      .toJigsawTemplate();
}

// Restores an empty SVG map around each test: the map is process-wide.
class JigsawTemplatePresetsTest : public ::testing::Test {
 protected:
  // Cleared before as well as after, so that neither an earlier test in the process nor this one
  // can leak templates into another.
  void SetUp() override { TemplatePresets::setSvgTemplates({}); }
  void TearDown() override { TemplatePresets::setSvgTemplates({}); }
};

struct CountCase {
  int count;
  QStringList ids;
  QStringList names;
};

TEST_F(JigsawTemplatePresetsTest, EveryPhotoCountListsItsGridsInOrderWithTheirNames) {
  // The ids stand in display order, which is not their number order: grid_4_7 comes between
  // grid_4_4 and grid_4_5. Names are not unique either, as grid_4_4 and grid_4_11 are both 左1右3,
  // so a grid has to be identified by its id.
  const QList<CountCase> cases = {
      {2, {"grid_2_1", "grid_2_2", "grid_2_3", "grid_2_4"}, {"左右分割", "上下分割", "左大右小", "右大左小"}},
      {3, {"grid_3_1", "grid_3_2", "grid_3_3", "grid_3_4", "grid_3_5", "grid_3_6", "grid_3_9"},
       {"横向三等分", "纵向三等分", "左1右2", "右1左2", "上1下2", "下1上2", "左大右2小"}},
      {4, {"grid_4_1", "grid_4_2", "grid_4_3", "grid_4_4", "grid_4_7", "grid_4_5", "grid_4_6", "grid_4_8", "grid_4_9",
           "grid_4_10", "grid_4_11"},
       {"田字格", "横向四等分", "纵向四等分", "左1右3", "右1左3", "上1下3", "T型", "下1上3", "品字1", "品字2", "左1右3"}},
      {5, {"grid_5_1", "grid_5_2", "grid_5_3", "grid_5_4", "grid_5_5", "grid_5_6", "grid_5_7", "grid_5_8", "grid_5_9"},
       {"左2右3-1", "左1右4", "左上大右2下2", "上2下3", "上3下2", "左1右4竖", "1-2-1分列", "井字型", "米字型"}},
      {6, {"grid_6_1", "grid_6_2", "grid_6_3", "grid_6_4", "grid_6_5", "grid_6_6", "grid_6_7"},
       {"上2下4", "左3右3", "左1右5", "上3下3", "上1下5", "上2下4横", "反L型"}},
      {7, {"grid_7_1", "grid_7_2", "grid_7_3", "grid_7_4"}, {"上3下4-1", "上3下4-2", "左3右4", "米字型增强"}},
      {8, {"grid_8_1", "grid_8_2", "grid_8_3", "grid_8_4"}, {"上4下4-1", "左4右4-1", "3-2-3分行", "交叉大小"}},
      {9, {"grid_9_1", "grid_9_2"}, {"3x3网格", "左4右5"}},
  };
  int total = 0;
  for (const CountCase& c : cases) {
    const QList<JigsawTemplate> found = TemplatePresets::getTemplatesByCount(c.count);
    EXPECT_EQ(idsOf(found), c.ids) << c.count;
    QStringList names;
    for (const JigsawTemplate& t : found) {
      names.append(t.name);
      // With the SVG map empty, nothing but grids may be listed.
      EXPECT_EQ(t.type, TemplateType::grid);
      EXPECT_EQ(t.photoCount, c.count) << t.id.toStdString();
    }
    EXPECT_EQ(names, c.names) << c.count;
    total += int(found.size());
  }
  EXPECT_EQ(total, 48);
  // The lists per count add up to 4 + 7 + 11 + 9 + 7 + 4 + 4 + 2 = 48. The full list having the
  // same size means that no grid sits under a count that is not listed above.
  EXPECT_EQ(TemplatePresets::allGridTemplates().size(), 48);
}

// Every built-in grid lists its cells in index order and covers each unit exactly once.
TEST_F(JigsawTemplatePresetsTest, EveryGridTilesItsUnitsWithoutGapOrOverlap) {
  for (const JigsawTemplate& t : TemplatePresets::allGridTemplates()) {
    const GridLayout& grid = *t.grid();
    // One counter per unit, row by row, so the unit at row r and column c is at r × columns + c.
    QList<int> cover(grid.rows * grid.columns, 0);
    for (qsizetype i = 0; i < grid.cells.size(); ++i) {
      const GridCell& cell = grid.cells[i];
      // A cell's index must equal its position in the list.
      EXPECT_EQ(cell.index, i) << t.id.toStdString();
      // The end values are exclusive. In grid_4_6 the first cell spans rows 0 to 3 and all 10
      // columns, 40 of the 100 units, and the three cells below it cover 18 + 24 + 18 = 60.
      for (int r = cell.rowStart; r < cell.rowEnd; ++r)
        for (int c = cell.colStart; c < cell.colEnd; ++c) ++cover[r * grid.columns + c];
    }
    // A 0 would be a gap and a 2 an overlap, so a list of ones rules out both.
    EXPECT_EQ(cover, QList<int>(grid.rows * grid.columns, 1)) << t.id.toStdString();
  }
}

struct CellCase {
  QString id;
  int rows, columns;
  QList<GridCell> cells;
};

TEST_F(JigsawTemplatePresetsTest, SampledGridsHaveTheListedUnitsAndCells) {
  // A cell reads as index, row start, row end, column start, column end. grid_9_2 needs 20 rows
  // because its left column holds 4 cells of 5 rows and its right one 5 cells of 4 rows. In
  // grid_5_9 four cells circle the middle unit, which is cell 4.
  const QList<CellCase> cases = {
      {"grid_4_6", 10, 10, {{0, 0, 4, 0, 10}, {1, 4, 10, 0, 3}, {2, 4, 10, 3, 7}, {3, 4, 10, 7, 10}}},
      {"grid_4_1", 2, 2, {{0, 0, 1, 0, 1}, {1, 0, 1, 1, 2}, {2, 1, 2, 0, 1}, {3, 1, 2, 1, 2}}},
      {"grid_4_4", 3, 2, {{0, 0, 3, 0, 1}, {1, 0, 1, 1, 2}, {2, 1, 2, 1, 2}, {3, 2, 3, 1, 2}}},
      {"grid_4_11", 2, 4, {{0, 0, 2, 0, 2}, {1, 0, 1, 2, 4}, {2, 1, 2, 2, 3}, {3, 1, 2, 3, 4}}},
      {"grid_5_9", 3, 3, {{0, 0, 2, 0, 1}, {1, 0, 1, 1, 3}, {2, 1, 3, 2, 3}, {3, 2, 3, 0, 2}, {4, 1, 2, 1, 2}}},
      {"grid_9_2", 20, 2,
       {{0, 0, 5, 0, 1}, {1, 5, 10, 0, 1}, {2, 10, 15, 0, 1}, {3, 15, 20, 0, 1}, {4, 0, 4, 1, 2}, {5, 4, 8, 1, 2},
        {6, 8, 12, 1, 2}, {7, 12, 16, 1, 2}, {8, 16, 20, 1, 2}}},
  };
  for (const CellCase& c : cases) {
    // Held in a local so that begin, end and the found position all belong to the same list, which
    // outlives the checks below.
    const auto all = TemplatePresets::allGridTemplates();
    const auto found = std::find_if(all.begin(), all.end(), [&](const JigsawTemplate& t) { return t.id == c.id; });
    // Ends the test before found is dereferenced at the end of the list.
    ASSERT_NE(found, all.end()) << c.id.toStdString();
    EXPECT_EQ(*found->grid(), (GridLayout{c.rows, c.columns, c.cells})) << c.id.toStdString();
  }
}

TEST_F(JigsawTemplatePresetsTest, SvgTemplatesJoinTheCountsAfterTheGrids) {
  // The starting point with an empty SVG map: counts 2 to 9 come from the grids, and any other
  // count gives an empty list.
  EXPECT_EQ(TemplatePresets::getAvailablePhotoCounts(), (QList<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(TemplatePresets::getTemplatesByCount(1).isEmpty());
  EXPECT_TRUE(TemplatePresets::getTemplatesByCount(10).isEmpty());

  TemplatePresets::setSvgTemplates({{0, {svgTemplate(7, 0)}}, {4, {svgTemplate(3, 4), svgTemplate(1, 4)}},
                                    {12, {svgTemplate(9, 12)}}});
  // Counts from both sources are merged and sorted. 0 and 12 have SVG templates but no grids, and
  // 4 appears once although both sources have it.
  EXPECT_EQ(TemplatePresets::getAvailablePhotoCounts(), (QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 12}));
  const QStringList four = idsOf(TemplatePresets::getTemplatesByCount(4));
  // 11 grids and 2 SVG templates. It is an ASSERT because the positions used below rely on this
  // length.
  ASSERT_EQ(four.size(), 13);
  EXPECT_EQ(four.mid(0, 1), QStringList{"grid_4_1"});
  // The SVG templates follow from position 11 in the order they were handed over, 3 before 1; the
  // presets do not sort them again.
  EXPECT_EQ(four.mid(11), (QStringList{"svg_3", "svg_1"}));
  EXPECT_EQ(idsOf(TemplatePresets::getTemplatesByCount(12)), QStringList{"svg_9"});

  // A later load replaces the map whole.
  TemplatePresets::setSvgTemplates({{4, {svgTemplate(5, 4)}}});
  // 0 and 12 are gone, so nothing of the earlier map is kept under counts that the new one does
  // not mention.
  EXPECT_EQ(TemplatePresets::getAvailablePhotoCounts(), (QList<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(idsOf(TemplatePresets::getTemplatesByCount(4)).last(), QStringLiteral("svg_5"));
}

}  // namespace
