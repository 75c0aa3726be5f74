// The measures every step of the seat layout shares. A layout point is a face box seen as its centre and
// height, in group-photo pixels (y downwards); rows are told apart by the vertical key, a point a little
// below the face centre, nearer the chin. Every median takes the element at index n / 2 of the sorted
// values (the upper middle one for an even count), and 0 for no values.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app_export.h"

struct APP_EXPORT GprLayoutPoint {
  double cx = 0;
  double cy = 0;
  double height = 0;

  // From a face box (x, y, width, height).
  static GprLayoutPoint fromBox(double x, double y, double width, double height) {
    return {x + width / 2, y + height / 2, height};
  }
  bool operator==(const GprLayoutPoint&) const = default;
};

// One face's seat: its column and its row (1 = the front row, lowest in the photo).
struct APP_EXPORT GprSeat {
  int col = 1;
  int row = 1;
  bool operator==(const GprSeat&) const = default;
};

// One row label per layout point.
using GprRowLabels = std::vector<int>;

namespace gpr_grid {


APP_EXPORT double medianDouble(std::vector<double> values);
inline double rowVert(const GprLayoutPoint& point) { return point.cy + 0.44 * point.height; }
// Largest vertical key minus the smallest, at least 0.000001.
APP_EXPORT double vertSpread(const std::vector<GprLayoutPoint>& points);
// The face scale h: the median height.
APP_EXPORT double medianHeight(const std::vector<GprLayoutPoint>& points);
// Point indices by cx ascending; equal cx keep the caller's order.
APP_EXPORT std::vector<std::size_t> cxOrder(const std::vector<GprLayoutPoint>& points);
// Halves away from zero.
APP_EXPORT long roundHalfAway(double value);
// The distinct labels, ascending.
APP_EXPORT std::vector<int> distinctLabels(const GprRowLabels& labels);

}  // namespace gpr_grid
