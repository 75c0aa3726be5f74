/*
 * Lays out child widgets as equal tiles in rows, and tells the parent layout how high the grid
 * must be for a given width. The column count and tile size come from the same two helpers for
 * measuring and for placing, so both must keep using them in the same way. Tiles are placed again
 * on a resize, a new rule or a new set of tiles.
 */
#include "face_cluster/page/view/fc_tile_grid.h"

#include <QResizeEvent>

#include <cmath>

FcTileGrid::FcTileGrid(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int FcTileGrid::columnsFor(const Geometry& geometry, int width) {
  if (geometry.maxTileWidth <= 0) return std::max(1, geometry.fixedColumns);
  const int step = geometry.maxTileWidth + kColumnGap;
  // The division rounds up. For a width of 500 and a maximum of 200 the step is 210, and (500 +
  // 209) / 210 gives 3 columns.
  return std::max(1, (std::max(width, 0) + step - 1) / step);
}

void FcTileGrid::setGeometryRule(Geometry geometry) {
  _geometry = geometry;
  _place();
  updateGeometry();
}

void FcTileGrid::setTiles(std::vector<QWidget*> tiles) {
  _tiles.clear();
  for (QWidget* tile : tiles) {
    // Setting a parent hides a widget, so each tile is shown explicitly afterwards.
    if (tile->parentWidget() != this) tile->setParent(this);
    tile->show();
    _tiles.emplace_back(tile);
  }
  _place();
  updateGeometry();
}

QSize FcTileGrid::_tileSizeFor(int width, int columns) const {
  // A grid 530 wide with 3 columns has 530 - 30 - 20 = 480 left, so tiles are 160 wide and, at
  // aspect 0.72, 222 high.
  const double inner = std::max(0, width - 2 * kMargin - (columns - 1) * kColumnGap);
  const double tileWidth = inner / columns;
  return {static_cast<int>(std::floor(tileWidth)), static_cast<int>(std::floor(tileWidth / _geometry.aspect))};
}

int FcTileGrid::heightForWidth(int width) const {
  const int columns = columnsFor(_geometry, width - 2 * kMargin);
  const QSize tile = _tileSizeFor(width, columns);
  const int count = static_cast<int>(_tiles.size());
  // Rounded up, so a partly filled last row counts: 5 tiles in 2 columns take 3 rows.
  const int rows = (count + columns - 1) / columns;
  if (rows == 0) return kMargin;
  return rows * tile.height() + (rows - 1) * kRowGap + kMargin;
}

QSize FcTileGrid::sizeHint() const { return {200, heightForWidth(std::max(width(), 200))}; }

void FcTileGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}

void FcTileGrid::_place() {
  _columns = columnsFor(_geometry, width() - 2 * kMargin);
  _tileSize = _tileSizeFor(width(), _columns);
  const double inner = std::max(0, width() - 2 * kMargin - (_columns - 1) * kColumnGap);
  const double columnWidth = inner / _columns;
  int index = 0;
  for (const QPointer<QWidget>& tile : _tiles) {
    // A tile deleted elsewhere reads as null. It does not advance the index, so the following
    // tiles close the gap.
    if (!tile) continue;
    const int row = index / _columns;
    const int column = index % _columns;
    // The offset is rounded from the exact column width rather than summed from floored tile
    // widths, so rounding errors do not add up across a row.
    const int left = kMargin + static_cast<int>(std::lround(column * (columnWidth + kColumnGap)));
    tile->setGeometry(left, row * (_tileSize.height() + kRowGap), _tileSize.width(), _tileSize.height());
    ++index;
  }
}
