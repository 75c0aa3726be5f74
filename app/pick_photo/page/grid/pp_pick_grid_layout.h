// The pick grid's geometry and placement: columns and cell width from the window's width and the thumbnail
// size, the margins (more at the bottom while the confirm dock floats over the grid), the square and the
// masonry placement (each cell into the column that ends highest, the leftmost on a tie), the identity key
// under which a placement is kept, and the cells that a band of the scrolled content shows.
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

#include "app_export.h"

struct APP_EXPORT PpPickGridGeometry {
  static constexpr double kGap = 15;          // margins and spacing
  static constexpr double kDockExtra = 40;    // more bottom margin while the dock shows

  int columns = 1;
  double cellWidth = 0;
  double bottomMargin = kGap;

  // W is the window's width (not the grid area's), S the thumbnail size.
  static PpPickGridGeometry of(int windowWidth, int thumbnailSize, bool dockVisible);
  double columnLeft(int column) const { return kGap + column * (cellWidth + kGap); }
  bool operator==(const PpPickGridGeometry&) const = default;
};

// "pp_sq_<epoch>_<fit>" for the square grid, "pp_ms_<epoch>_<fit>_<columns>_<count>" for the masonry.
APP_EXPORT QString ppPickGridIdentityKey(int listLayout, std::uint64_t layoutEpoch, int thumbFit, int columns, int count);

class APP_EXPORT PpPickGridLayout {
 public:
  // Square cells, row after row.
  static PpPickGridLayout square(const PpPickGridGeometry& geometry, int count);
  // Cells as high as the photo's stored proportions give at the cell width; a photo with a side that is not
  // above 0 gets a square cell.
  static PpPickGridLayout masonry(const PpPickGridGeometry& geometry, const std::vector<QSize>& storedSizes);

  const std::vector<QRectF>& cells() const { return _cells; }
  // Down to the bottom margin below the lowest cell.
  double contentHeight() const { return _contentHeight; }
  // The cells that meet the band from `top` to `bottom` of the content, in list order.
  std::vector<int> cellsIn(double top, double bottom) const;

 private:
  explicit PpPickGridLayout(const PpPickGridGeometry& geometry);
  void _place(int column, double height);
  void _finish();

  PpPickGridGeometry _geometry;
  std::vector<QRectF> _cells;
  std::vector<std::vector<int>> _byColumn;  // each column's cells, from the top down
  std::vector<double> _columnEnds;
  double _contentHeight = 0;
};
