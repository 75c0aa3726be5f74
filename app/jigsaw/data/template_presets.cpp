/*
 * Supplies the jigsaw templates on offer: a fixed set of grids built from a table, and the SVG
 * templates that setSvgTemplates last stored. The grids are built on first use and then stay
 * unchanged, so they are read without a lock. The SVG map can be replaced at any time, so it sits
 * behind a mutex and is handed out as a copy. The lookups by photo count merge both sources, and
 * they see no SVG templates until some have been set.
 */
#include "jigsaw/data/template_presets.h"

#include <QMutex>
#include <QMutexLocker>

#include <initializer_list>
#include <set>

namespace {

// One cell as written in the tables: rows r0..r1, columns c0..c1 (ends excluded); its index is its place.
struct CellSpan {
  // With the ends excluded, {0, 2, 1, 2} covers rows 0 and 1 of column 1, and neighbouring cells
  // share a boundary number.
  int r0, r1, c0, c1;
};

// One row of the table. An initializer_list only points at its elements, so a spec must not be
// kept beyond the table it was written in; gridTemplate copies the cells into a layout of its own.
struct GridSpec {
  const char* id;
  const char* name;
  int rows;
  int columns;
  std::initializer_list<CellSpan> cells;
};

// The photo count is the number of cells, not a separate entry, so the two cannot drift apart when
// a row is edited.
JigsawTemplate gridTemplate(const GridSpec& spec) {
  GridLayout layout{spec.rows, spec.columns, {}};
  int index = 0;
  // Cells are numbered from 0 in the order written, so swapping two spans in a row of the table
  // changes which index each place has.
  for (const CellSpan& span : spec.cells) layout.cells.append(GridCell{index++, span.r0, span.r1, span.c0, span.c1});
  return JigsawTemplate{QString::fromLatin1(spec.id), QString::fromUtf8(spec.name), int(layout.cells.size()),
                        TemplateType::grid, layout};
}

QList<JigsawTemplate> buildGridTemplates() {
  // Each row gives id, name, rows, columns and cells. Rows and columns are units for dividing the
  // area, so uneven splits use a finer grid: grid_7_3 has 12 rows so that three cells of 4 rows
  // stand beside four cells of 3, and grid_9_2 has 20 for four cells of 5 beside five of 4. In
  // grid_3_3 the span {0, 2, 0, 1} is the tall left cell with index 0, followed by the upper and
  // lower right cells with 1 and 2. The order of the rows is the order in which the templates are
  // listed.
  const std::initializer_list<GridSpec> specs = {
      {"grid_2_1", "左右分割", 1, 2, {{0, 1, 0, 1}, {0, 1, 1, 2}}},
      {"grid_2_2", "上下分割", 2, 1, {{0, 1, 0, 1}, {1, 2, 0, 1}}},
      {"grid_2_3", "左大右小", 1, 3, {{0, 1, 0, 2}, {0, 1, 2, 3}}},
      {"grid_2_4", "右大左小", 1, 3, {{0, 1, 0, 1}, {0, 1, 1, 3}}},
      {"grid_3_1", "横向三等分", 1, 3, {{0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 2, 3}}},
      {"grid_3_2", "纵向三等分", 3, 1, {{0, 1, 0, 1}, {1, 2, 0, 1}, {2, 3, 0, 1}}},
      {"grid_3_3", "左1右2", 2, 2, {{0, 2, 0, 1}, {0, 1, 1, 2}, {1, 2, 1, 2}}},
      {"grid_3_4", "右1左2", 2, 2, {{0, 1, 0, 1}, {1, 2, 0, 1}, {0, 2, 1, 2}}},
      {"grid_3_5", "上1下2", 2, 2, {{0, 1, 0, 2}, {1, 2, 0, 1}, {1, 2, 1, 2}}},
      {"grid_3_6", "下1上2", 2, 2, {{0, 1, 0, 1}, {0, 1, 1, 2}, {1, 2, 0, 2}}},
      {"grid_3_9", "左大右2小", 2, 3, {{0, 2, 0, 2}, {0, 1, 2, 3}, {1, 2, 2, 3}}},
      {"grid_4_1", "田字格", 2, 2, {{0, 1, 0, 1}, {0, 1, 1, 2}, {1, 2, 0, 1}, {1, 2, 1, 2}}},
      {"grid_4_2", "横向四等分", 1, 4, {{0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 2, 3}, {0, 1, 3, 4}}},
      {"grid_4_3", "纵向四等分", 4, 1, {{0, 1, 0, 1}, {1, 2, 0, 1}, {2, 3, 0, 1}, {3, 4, 0, 1}}},
      {"grid_4_4", "左1右3", 3, 2, {{0, 3, 0, 1}, {0, 1, 1, 2}, {1, 2, 1, 2}, {2, 3, 1, 2}}},
      {"grid_4_7", "右1左3", 3, 2, {{0, 1, 0, 1}, {1, 2, 0, 1}, {2, 3, 0, 1}, {0, 3, 1, 2}}},
      {"grid_4_5", "上1下3", 2, 3, {{0, 1, 0, 3}, {1, 2, 0, 1}, {1, 2, 1, 2}, {1, 2, 2, 3}}},
      {"grid_4_6", "T型", 10, 10, {{0, 4, 0, 10}, {4, 10, 0, 3}, {4, 10, 3, 7}, {4, 10, 7, 10}}},
      {"grid_4_8", "下1上3", 2, 3, {{0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 2, 3}, {1, 2, 0, 3}}},
      {"grid_4_9", "品字1", 6, 4, {{0, 2, 0, 2}, {0, 2, 2, 4}, {2, 6, 0, 2}, {2, 6, 2, 4}}},
      {"grid_4_10", "品字2", 6, 4, {{0, 4, 0, 2}, {0, 4, 2, 4}, {4, 6, 0, 2}, {4, 6, 2, 4}}},
      {"grid_4_11", "左1右3", 2, 4, {{0, 2, 0, 2}, {0, 1, 2, 4}, {1, 2, 2, 3}, {1, 2, 3, 4}}},
      {"grid_5_1", "左2右3-1", 4, 4, {{0, 2, 0, 2}, {2, 4, 0, 2}, {0, 2, 2, 4}, {2, 4, 2, 3}, {2, 4, 3, 4}}},
      {"grid_5_2", "左1右4", 4, 4, {{0, 4, 0, 2}, {0, 2, 2, 3}, {0, 2, 3, 4}, {2, 4, 2, 3}, {2, 4, 3, 4}}},
      {"grid_5_3", "左上大右2下2", 4, 4, {{0, 2, 0, 2}, {0, 2, 2, 3}, {0, 2, 3, 4}, {2, 4, 0, 2}, {2, 4, 2, 4}}},
      {"grid_5_4", "上2下3", 4, 6, {{0, 2, 0, 3}, {0, 2, 3, 6}, {2, 4, 0, 2}, {2, 4, 2, 4}, {2, 4, 4, 6}}},
      {"grid_5_5", "上3下2", 6, 4, {{0, 3, 0, 2}, {0, 3, 2, 3}, {0, 3, 3, 4}, {3, 6, 0, 2}, {3, 6, 2, 4}}},
      {"grid_5_6", "左1右4竖", 8, 2, {{0, 8, 0, 1}, {0, 2, 1, 2}, {2, 4, 1, 2}, {4, 6, 1, 2}, {6, 8, 1, 2}}},
      {"grid_5_7", "1-2-1分列", 2, 3, {{0, 1, 0, 1}, {1, 2, 0, 1}, {0, 2, 1, 2}, {0, 1, 2, 3}, {1, 2, 2, 3}}},
      {"grid_5_8", "井字型", 3, 3, {{0, 1, 0, 3}, {2, 3, 0, 3}, {1, 2, 0, 1}, {1, 2, 2, 3}, {1, 2, 1, 2}}},
      {"grid_5_9", "米字型", 3, 3, {{0, 2, 0, 1}, {0, 1, 1, 3}, {1, 3, 2, 3}, {2, 3, 0, 2}, {1, 2, 1, 2}}},
      {"grid_6_1", "上2下4", 3, 4,
       {{0, 1, 0, 2}, {0, 1, 2, 4}, {1, 3, 0, 1}, {1, 3, 1, 2}, {1, 3, 2, 3}, {1, 3, 3, 4}}},
      {"grid_6_2", "左3右3", 6, 4,
       {{0, 2, 0, 2}, {2, 4, 0, 2}, {4, 6, 0, 2}, {0, 2, 2, 4}, {2, 4, 2, 4}, {4, 6, 2, 4}}},
      {"grid_6_3", "左1右5", 10, 2,
       {{0, 10, 0, 1}, {0, 2, 1, 2}, {2, 4, 1, 2}, {4, 6, 1, 2}, {6, 8, 1, 2}, {8, 10, 1, 2}}},
      {"grid_6_4", "上3下3", 2, 3,
       {{0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 2, 3}, {1, 2, 0, 1}, {1, 2, 1, 2}, {1, 2, 2, 3}}},
      {"grid_6_5", "上1下5", 5, 5,
       {{0, 2, 0, 5}, {2, 5, 0, 1}, {2, 5, 1, 2}, {2, 5, 2, 3}, {2, 5, 3, 4}, {2, 5, 4, 5}}},
      {"grid_6_6", "上2下4横", 5, 4,
       {{0, 2, 0, 2}, {0, 2, 2, 4}, {2, 5, 0, 1}, {2, 5, 1, 2}, {2, 5, 2, 3}, {2, 5, 3, 4}}},
      {"grid_6_7", "反L型", 3, 3,
       {{0, 2, 0, 2}, {0, 1, 2, 3}, {1, 2, 2, 3}, {2, 3, 2, 3}, {2, 3, 1, 2}, {2, 3, 0, 1}}},
      {"grid_7_1", "上3下4-1", 5, 4,
       {{0, 2, 0, 1}, {0, 2, 1, 2}, {0, 2, 2, 4}, {2, 5, 0, 1}, {2, 5, 1, 2}, {2, 5, 2, 3}, {2, 5, 3, 4}}},
      {"grid_7_2", "上3下4-2", 5, 4,
       {{0, 2, 0, 2}, {0, 2, 2, 3}, {0, 2, 3, 4}, {2, 5, 0, 1}, {2, 5, 1, 2}, {2, 5, 2, 3}, {2, 5, 3, 4}}},
      {"grid_7_3", "左3右4", 12, 2,
       {{0, 4, 0, 1}, {4, 8, 0, 1}, {8, 12, 0, 1}, {0, 3, 1, 2}, {3, 6, 1, 2}, {6, 9, 1, 2}, {9, 12, 1, 2}}},
      {"grid_7_4", "米字型增强", 3, 3,
       {{0, 1, 0, 1}, {0, 1, 1, 3}, {1, 2, 2, 3}, {2, 3, 0, 2}, {1, 2, 1, 2}, {1, 2, 0, 1}, {2, 3, 2, 3}}},
      {"grid_8_1", "上4下4-1", 2, 4,
       {{0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 2, 3}, {0, 1, 3, 4}, {1, 2, 0, 1}, {1, 2, 1, 2}, {1, 2, 2, 3},
        {1, 2, 3, 4}}},
      {"grid_8_2", "左4右4-1", 4, 2,
       {{0, 1, 0, 1}, {1, 2, 0, 1}, {2, 3, 0, 1}, {3, 4, 0, 1}, {0, 1, 1, 2}, {1, 2, 1, 2}, {2, 3, 1, 2},
        {3, 4, 1, 2}}},
      {"grid_8_3", "3-2-3分行", 3, 6,
       {{0, 1, 0, 2}, {0, 1, 2, 4}, {0, 1, 4, 6}, {1, 2, 0, 3}, {1, 2, 3, 6}, {2, 3, 0, 2}, {2, 3, 2, 4},
        {2, 3, 4, 6}}},
      {"grid_8_4", "交叉大小", 4, 3,
       {{0, 1, 0, 1}, {0, 1, 1, 3}, {1, 2, 0, 1}, {1, 2, 1, 3}, {2, 3, 0, 2}, {2, 3, 2, 3}, {3, 4, 0, 2},
        {3, 4, 2, 3}}},
      {"grid_9_1", "3x3网格", 3, 3,
       {{0, 1, 0, 1}, {0, 1, 1, 2}, {0, 1, 2, 3}, {1, 2, 0, 1}, {1, 2, 1, 2}, {1, 2, 2, 3}, {2, 3, 0, 1},
        {2, 3, 1, 2}, {2, 3, 2, 3}}},
      {"grid_9_2", "左4右5", 20, 2,
       {{0, 5, 0, 1}, {5, 10, 0, 1}, {10, 15, 0, 1}, {15, 20, 0, 1}, {0, 4, 1, 2}, {4, 8, 1, 2}, {8, 12, 1, 2},
        {12, 16, 1, 2}, {16, 20, 1, 2}}},
  };
  // Everything is copied out of the table here, before it goes out of scope.
  QList<JigsawTemplate> templates;
  for (const GridSpec& spec : specs) templates.append(gridTemplate(spec));
  return templates;
}

// The SVG map behind its lock: the UI thread writes it, thumbnails and tests read it.
struct SvgTemplateStore {
  // To be held for every access to the map; setSvgTemplates and svgTemplates are the two places
  // that do so, and other code goes through them.
  QMutex mutex;
  TemplatePresets::SvgTemplateMap templates;
};

// The store is created on the first call, and the language guarantees that this happens once even
// if several threads arrive together. All callers share this one instance.
SvgTemplateStore& svgStore() {
  static SvgTemplateStore store;
  return store;
}

}  // namespace

// The returned reference stays valid for the rest of the run, as the list is a local static that
// is never changed after it is built.
const QList<JigsawTemplate>& TemplatePresets::allGridTemplates() {
  static const QList<JigsawTemplate> templates = buildGridTemplates();
  return templates;
}

// Grids come first, in table order, then the SVG templates in the order they have in the stored
// map. A count that neither source knows gives an empty list.
QList<JigsawTemplate> TemplatePresets::getTemplatesByCount(int count) {
  QList<JigsawTemplate> found;
  for (const JigsawTemplate& grid : allGridTemplates())
    if (grid.photoCount == count) found.append(grid);
  found.append(svgTemplates().value(count));
  return found;
}

QList<int> TemplatePresets::getAvailablePhotoCounts() {
  // The set removes counts found in both sources and leaves them ascending.
  std::set<int> counts;
  for (const JigsawTemplate& grid : allGridTemplates()) counts.insert(grid.photoCount);
  // The map's keys are what counts here, not the photoCount of the templates under them;
  // getTemplatesByCount looks them up by the same key.
  for (int count : svgTemplates().keys()) counts.insert(count);
  return QList<int>(counts.begin(), counts.end());
}

// Replaces the whole map and merges nothing: counts missing from the new map lose their SVG
// templates.
void TemplatePresets::setSvgTemplates(const SvgTemplateMap& templates) {
  SvgTemplateStore& store = svgStore();
  QMutexLocker lock(&store.mutex);
  store.templates = templates;
}

// The copy is made while the lock is held, and the caller then works on it without blocking the
// writer. Two calls in a row may return different maps, so a caller that needs a consistent
// picture should take one copy and keep to it.
TemplatePresets::SvgTemplateMap TemplatePresets::svgTemplates() {
  SvgTemplateStore& store = svgStore();
  QMutexLocker lock(&store.mutex);
  return store.templates;
}
