// Row labels of the seat layout: a one-dimensional clustering of the vertical keys, the renumbering that
// makes row 1 the front row, the row-count estimates and the measures of how even the rows are.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/service/gpr_grid_measures.h"

namespace gpr_grid {

// GprRowLabels 1 .. G, 1 for the front cluster. Without a row count the count is chosen from the spread and
// nearby clusters are grouped, and a back row of one or two faces joins the row below; a given count is
// clamped to 2 .. min(n, 40) and every cluster is a row (a count of 1 puts everyone in row 1).
APP_EXPORT GprRowLabels assignRowsKMeansCy(const std::vector<GprLayoutPoint>& points, std::optional<int> rowCount, double h);
// 1 .. R, 1 for the row with the largest mean vertical key; equal means keep ascending label order.
APP_EXPORT GprRowLabels renumberRowsByMeanCy(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels);
// Faces per distinct label, in ascending label order.
APP_EXPORT std::vector<int> perRowCountsSortedByRowLabel(const GprRowLabels& labels);
// Largest row size over the median row size; 1 for fewer than two rows.
APP_EXPORT double rowCountImbalanceScore(const GprRowLabels& labels);
APP_EXPORT bool shouldTryMoreRows(const GprRowLabels& labels, std::size_t n, int kUpper);

APP_EXPORT int estimateRowCountCyHistogram(const std::vector<GprLayoutPoint>& points, double h);
APP_EXPORT int estimateWideRowCount(const std::vector<GprLayoutPoint>& points, std::size_t n, double h);
// The smallest gap between neighbouring centres of a k-means on the vertical keys; 0 for k <= 1.
APP_EXPORT double kMeansMinAdjacentCenterGap(const std::vector<GprLayoutPoint>& points, int k);

}  // namespace gpr_grid
