/*
 * Reduces the face points to the few numbers and orders that the layout steps compare: medians,
 * vertical spread, order by cx and the set of labels in use. The functions keep no state and leave
 * the caller's data unchanged.
 */
#include "group_photo_roster/service/gpr_grid_measures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gpr_grid {

// Takes its own copy because nth_element reorders it. The values 1, 2, 3, 4 give index 2 and so 3,
// never an average of two.
double medianDouble(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double vertSpread(const std::vector<GprLayoutPoint>& points) {
  if (points.empty()) return 0.000001;
  const auto [low, high] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
    return rowVert(a) < rowVert(b);
  });
  return std::max(rowVert(*high) - rowVert(*low), 0.000001);
}

double medianHeight(const std::vector<GprLayoutPoint>& points) {
  std::vector<double> heights;
  heights.reserve(points.size());
  for (const GprLayoutPoint& point : points) heights.push_back(point.height);
  return medianDouble(std::move(heights));
}

std::vector<std::size_t> cxOrder(const std::vector<GprLayoutPoint>& points) {
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The stable sort keeps ties in index order, so windows and gaps built on this order are
  // repeatable.
  std::stable_sort(order.begin(), order.end(), [&points](std::size_t a, std::size_t b) { return points[a].cx < points[b].cx; });
  return order;
}

long roundHalfAway(double value) { return std::lround(value); }

std::vector<int> distinctLabels(const GprRowLabels& labels) {
  std::vector<int> distinct = labels;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  return distinct;
}

}  // namespace gpr_grid
