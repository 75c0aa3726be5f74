/*
 * Places every cell once, in content coordinates, so that scrolling only has to look cells up.
 * Both placements append through _place, which keeps each column ordered from the top down, and
 * end with _finish, which fixes the content height. The band lookup relies on that order.
 */
#include "pick_photo/page/grid/pp_pick_grid_layout.h"

#include <algorithm>

PpPickGridGeometry PpPickGridGeometry::of(int windowWidth, int thumbnailSize, bool dockVisible) {
  PpPickGridGeometry geometry;
  // Whole-number division: a window of 1000 with thumbnails of 300 gives 3 columns, whose cells
  // share 1000 - 4 * 15 = 940, about 313.3 each.
  geometry.columns = std::max(1, thumbnailSize > 0 ? windowWidth / thumbnailSize : 1);
  geometry.cellWidth = std::max(0.0, (windowWidth - (geometry.columns + 1) * kGap) / geometry.columns);
  geometry.bottomMargin = kGap + (dockVisible ? kDockExtra : 0);
  return geometry;
}

// The square key leaves out columns and count, so it stays the same when photos are added or the
// columns change; the masonry key changes with both.
QString ppPickGridIdentityKey(int listLayout, std::uint64_t layoutEpoch, int thumbFit, int columns, int count) {
  if (listLayout == 1) return QStringLiteral("pp_sq_%1_%2").arg(layoutEpoch).arg(thumbFit);
  return QStringLiteral("pp_ms_%1_%2_%3_%4").arg(layoutEpoch).arg(thumbFit).arg(columns).arg(count);
}

PpPickGridLayout::PpPickGridLayout(const PpPickGridGeometry& geometry)
    : _geometry(geometry),
      _byColumn(static_cast<std::size_t>(std::max(1, geometry.columns))),
      _columnEnds(_byColumn.size(), PpPickGridGeometry::kGap) {}

PpPickGridLayout PpPickGridLayout::square(const PpPickGridGeometry& geometry, int count) {
  PpPickGridLayout layout(geometry);
  const int columns = static_cast<int>(layout._byColumn.size());
  for (int index = 0; index < count; ++index) layout._place(index % columns, geometry.cellWidth);
  layout._finish();
  return layout;
}

PpPickGridLayout PpPickGridLayout::masonry(const PpPickGridGeometry& geometry, const std::vector<QSize>& storedSizes) {
  PpPickGridLayout layout(geometry);
  for (const QSize& stored : storedSizes) {
    const bool known = stored.width() > 0 && stored.height() > 0;
    // A 3000 x 2000 photo in a cell 300 wide is 200 high.
    const double height = known ? geometry.cellWidth * stored.height() / stored.width() : geometry.cellWidth;
    // min_element gives the first of equal ends: the leftmost column on a tie.
    const auto highest = std::min_element(layout._columnEnds.begin(), layout._columnEnds.end());
    layout._place(static_cast<int>(highest - layout._columnEnds.begin()), height);
  }
  layout._finish();
  return layout;
}

// The column's end is where its next cell starts, so it is read for this cell before being moved
// past it and one gap.
void PpPickGridLayout::_place(int column, double height) {
  const auto at = static_cast<std::size_t>(column);
  _cells.emplace_back(_geometry.columnLeft(column), _columnEnds[at], _geometry.cellWidth, height);
  _byColumn[at].push_back(static_cast<int>(_cells.size()) - 1);
  _columnEnds[at] += height + PpPickGridGeometry::kGap;
}

void PpPickGridLayout::_finish() {
  double lowest = 0;
  // Taken from the cells, not the column ends, which already include a gap below the last cell.
  for (const QRectF& cell : _cells) lowest = std::max(lowest, cell.bottom());
  _contentHeight = _cells.empty() ? PpPickGridGeometry::kGap + _geometry.bottomMargin : lowest + _geometry.bottomMargin;
}

std::vector<int> PpPickGridLayout::cellsIn(double top, double bottom) const {
  std::vector<int> shown;
  for (const std::vector<int>& column : _byColumn) {
    // A column's cells go down in order: the first one that ends below the band's top starts the run.
    auto first = std::partition_point(column.begin(), column.end(),
                                      [&](int index) { return _cells[static_cast<std::size_t>(index)].bottom() <= top; });
    // Both comparisons leave out cells that only touch the band's edge.
    for (auto it = first; it != column.end() && _cells[static_cast<std::size_t>(*it)].top() < bottom; ++it)
      shown.push_back(*it);
  }
  // Gathered column by column, so sorting brings back list order.
  std::sort(shown.begin(), shown.end());
  return shown;
}
