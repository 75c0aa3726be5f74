/*
 * Names faces that do not fit the layout by two independent tests: one counts seats per row, the
 * other measures how far each point lies from its neighbours. Both pass their candidate indices
 * through fewEnough, which drops the whole result when too many faces would go. The functions
 * share no state.
 */
#include "group_photo_roster/service/gpr_layout_face_tests.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

std::vector<std::size_t> fewEnough(std::vector<std::size_t> picked, std::size_t n) {
  const std::size_t c = picked.size();
  // With 7 faces up to 2 may go, with 5 only 1, with 4 none, as three would remain.
  if (c >= 1 && c <= n / 3 && n - c >= 4) return picked;
  return {};
}

}  // namespace

std::vector<std::size_t> gprLocalIndicesOnSingletonGridRows(const std::vector<GprSeat>& seats) {
  const std::size_t n = seats.size();
  if (n < 2) return {};
  std::map<int, int> perRow;
  for (const GprSeat& seat : seats) ++perRow[seat.row];
  if (std::none_of(perRow.begin(), perRow.end(), [](const auto& entry) { return entry.second >= 2; })) return {};
  std::vector<std::size_t> alone;
  for (std::size_t i = 0; i < n; ++i) {
    if (perRow[seats[i].row] == 1) alone.push_back(i);
  }
  return fewEnough(std::move(alone), n);
}

std::vector<std::size_t> gprLocalIndicesOfExtremeSpatialOutlierFaces(const std::vector<GprLayoutPoint>& points) {
  const std::size_t n = points.size();
  if (n < 6) return {};
  const double scale = gpr_grid::medianHeight(points);
  if (scale <= 0.000001) return {};
  std::vector<double> scores(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<double> distances;
    for (std::size_t j = 0; j < n; ++j) {
      if (j != i) distances.push_back(std::hypot(points[i].cx - points[j].cx, points[i].cy - points[j].cy) / scale);
    }
    // The second distance also exposes two strays standing side by side; n >= 6 guarantees the two
    // distances the sort needs.
    std::partial_sort(distances.begin(), distances.begin() + 2, distances.end());
    scores[i] = distances[1];
  }
  const double m = gpr_grid::medianDouble(scores);
  if (m <= 1e-9) return {};
  const double limit = std::max(12 * m, 6.0);
  std::vector<std::size_t> outliers;
  for (std::size_t i = 0; i < n; ++i) {
    if (scores[i] >= limit) outliers.push_back(i);
  }
  return fewEnough(std::move(outliers), n);
}
