/*
 * Gives every face a column by choosing one reference row and fitting every row to its cx values.
 * The point indices are grouped by label, the cx values of the chosen row become the sorted
 * references, and each row, sorted left to right, is matched against them. The stored indices
 * carry the columns back into the caller's point order. There must be one label per point.
 */
#include "group_photo_roster/service/gpr_grid_columns.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace gpr_grid {
namespace {

struct Row {
  int label = 0;
  std::vector<std::size_t> members;
  double meanV = 0;
};

// Each Row is created together with its first member, so the mean never divides by zero. A larger
// meanV lies lower in the photo.
std::vector<Row> rowsInFirstAppearance(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.label == labels[i]; });
    if (it == rows.end()) it = rows.insert(rows.end(), Row{labels[i], {}, 0});
    it->members.push_back(i);
  }
  for (Row& row : rows) {
    double sum = 0;
    for (std::size_t member : row.members) sum += rowVert(points[member]);
    row.meanV = sum / static_cast<double>(row.members.size());
  }
  return rows;
}

}  // namespace

std::vector<int> assignColsOrdered(const std::vector<std::size_t>& members, const std::vector<double>& references,
                                   const std::vector<GprLayoutPoint>& points) {
  const std::size_t i = members.size();
  const std::size_t j = references.size();
  std::vector<int> cols(i, 1);
  if (i == 0 || j == 0) return cols;
  if (i > j) {
    for (std::size_t k = 0; k < i; ++k) cols[k] = static_cast<int>(k) + 1;
    return cols;
  }
  const std::size_t width = j + 1;
  // The cell (k, l) holds the smallest total distance for the first k members among the first l
  // references. Cells with l < k stay at 1e30, which forces a match at l == k.
  std::vector<double> cost((i + 1) * width, 1e30);
  std::vector<char> matched((i + 1) * width, 0);
  for (std::size_t l = 0; l <= j; ++l) cost[l] = 0;
  for (std::size_t k = 1; k <= i; ++k) {
    for (std::size_t l = k; l <= j; ++l) {
      const double take = cost[(k - 1) * width + l - 1] + std::abs(points[members[k - 1]].cx - references[l - 1]);
      const double skip = cost[k * width + l - 1];
      // A tie takes the match, so the rightmost of equal choices wins: references 0 and 10 with
      // one member at 5 cost 5 either way and give column 2.
      const bool takes = !(take > skip);
      cost[k * width + l] = takes ? take : skip;
      matched[k * width + l] = takes ? 1 : 0;
    }
  }
  // l falls on every step and k only on a match, so no two members share a column.
  for (std::size_t k = i, l = j; k > 0 && l > 0; --l) {
    if (matched[k * width + l]) {
      cols[k - 1] = static_cast<int>(l);
      --k;
    }
  }
  return cols;
}

std::vector<int> colAssignmentForRows(const std::vector<GprLayoutPoint>& points, const GprRowLabels& rows) {
  if (points.empty()) return {};
  const std::vector<Row> grouped = rowsInFirstAppearance(points, rows);
  const Row* reference = &grouped.front();
  for (const Row& row : grouped) {
    const bool larger = row.members.size() > reference->members.size();
    // Between rows of equal size the one lower in the photo wins; if the means are equal too, the
    // row seen first stays.
    const bool nearerFront = row.members.size() == reference->members.size() && row.meanV > reference->meanV;
    if (larger || nearerFront) reference = &row;
  }
  std::vector<double> references;
  for (std::size_t member : reference->members) references.push_back(points[member].cx);
  std::sort(references.begin(), references.end());

  std::vector<int> cols(points.size(), 1);
  std::map<int, const Row*> byLabel;
  for (const Row& row : grouped) byLabel[row.label] = &row;
  for (const auto& [label, row] : byLabel) {
    std::vector<std::size_t> members = row->members;
    std::stable_sort(members.begin(), members.end(), [&points](std::size_t a, std::size_t b) { return points[a].cx < points[b].cx; });
    const std::vector<int> rowCols = assignColsOrdered(members, references, points);
    for (std::size_t k = 0; k < members.size(); ++k) cols[members[k]] = rowCols[k];
  }
  return cols;
}

}  // namespace gpr_grid
