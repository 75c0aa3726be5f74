/*
 * Turns face points into seats by running the whole layout in a fixed order. The raw points first
 * decide whether the group is wide, because that answer decides whether tilt compensation is
 * allowed. The points so obtained then give the face scale, the row limit, the row labels and last
 * the columns, which need finished rows. Index i means the same face in the points, landmarks,
 * labels, columns and seats.
 */
#include "group_photo_roster/service/gpr_grid_layout.h"

#include <algorithm>
#include <cmath>

#include "group_photo_roster/service/gpr_grid_columns.h"
#include "group_photo_roster/service/gpr_grid_row_refinement.h"
#include "group_photo_roster/service/gpr_grid_rows.h"

namespace {


// The strip pipeline with a fixed row count and without the merge of overlapping rows.
GprRowLabels rowsWithCount(const std::vector<GprLayoutPoint>& points, int count, double h) {
  // The row count is only a target: the later steps move faces between rows and may leave a label
  // without any, so the renumbering comes last.
  GprRowLabels labels = gpr_grid::assignRowsKMeansCy(points, count, h);
  labels = gpr_grid::refineRowsByCxNeighborhood(points, labels, h);
  labels = gpr_grid::snapAdjacentRowMedians(points, labels, h);
  labels = gpr_grid::refineRowsByHorizontalGaps(points, labels, h);
  return gpr_grid::renumberRowsByMeanCy(points, labels);
}

// One row more while the rows stay clearly uneven, at most five times.
GprRowLabels automaticRows(const std::vector<GprLayoutPoint>& points, double h, int kUpper) {
  const std::size_t n = points.size();
  GprRowLabels rows = gpr_grid::fullAutoRowPipelineWithStrip(points, h);
  for (int pass = 0; pass < 5; ++pass) {
    if (!gpr_grid::shouldTryMoreRows(rows, n, kUpper)) break;
    // The count comes from the labels in use, so 3 rows lead to a try with 4. The candidate is
    // clustered anew from all points instead of splitting a row of the current result.
    const int count = static_cast<int>(gpr_grid::distinctLabels(rows).size()) + 1;
    if (count > kUpper || static_cast<std::size_t>(count) > n) break;
    GprRowLabels candidate = rowsWithCount(points, count, h);
    // The first candidate that is not more even ends the search, since another pass would only
    // build the same candidate again.
    if (!gpr_grid::keepsMoreRowsCandidate(gpr_grid::rowCountImbalanceScore(rows),
                                          gpr_grid::rowCountImbalanceScore(candidate))) {
      break;
    }
    rows = std::move(candidate);
  }
  return rows;
}

GprRowLabels layoutRows(const std::vector<GprLayoutPoint>& points, bool wide, double h, int kUpper,
                  std::optional<int> fixedCount) {
  // A requested count overrides the automatic limit, so kUpper plays no part here. The rows are
  // renumbered before the band step because that step treats labels one apart as neighbouring
  // rows.
  if (fixedCount) {
    GprRowLabels rows = gpr_grid::renumberRowsByMeanCy(points, gpr_grid::assignRowsKMeansCy(points, *fixedCount, h));
    if (wide) rows = gpr_grid::renumberRowsByMeanCy(points, gpr_grid::refineWideRowsByCxBand(points, rows, h));
    return rows;
  }
  if (wide) return gpr_grid::wideAutoRowPipeline(points, h);
  return automaticRows(points, h, kUpper);
}

}  // namespace

namespace gpr_grid {

std::vector<GprLayoutPoint> layoutPointsForSeatAlgorithm(const std::vector<GprLayoutPoint>& points,
                                                         const GprLandmarkList& landmarks, bool allowTilt) {
  if (allowTilt && landmarks.size() == points.size()) return gprCompensateGridPointsForPhotoTilt(points, landmarks);
  return points;
}

bool keepsMoreRowsCandidate(double currentScore, double candidateScore) {
  return candidateScore < currentScore - 1e-9;
}

int kUpperFromGeometry(const std::vector<GprLayoutPoint>& points, std::size_t n, bool wide, double h) {
  const double spread = vertSpread(points);
  if (spread < 1.82 * h) return 1;
  // With h 100 and a spread of 250, 250 / 132 rounds up to 2 and the floor raises it to 3; a
  // spread of 500 gives 4. The cap by n and 40 comes before the cast, so an infinite quotient from
  // a zero h never reaches int in the narrow case.
  const double c = std::ceil(spread / (1.32 * h));
  double k = std::max(c, 3.0);
  if (wide) k = std::max({estimateRowCountCyHistogram(points, h) + 2.0, std::ceil(c * 0.55), 3.0});
  return static_cast<int>(std::min({static_cast<double>(n), k, 40.0}));
}

}  // namespace gpr_grid

bool gprInferWideGroupLayout(const std::vector<GprLayoutPoint>& points, const GprImageDimensions& dimensions) {
  const std::size_t n = points.size();
  if (n < 12) return false;
  if (dimensions.first && dimensions.second) {
    const double a = std::max(*dimensions.first, 1.0);
    const double b = std::max(*dimensions.second, 1.0);
    // The comparison is strict: 1920 by 1080 gives exactly this limit and falls through to the
    // test on the faces' own extent.
    if (std::max(a, b) / std::min(a, b) > 1.7777777777777777) return true;
  }
  if (n < 24) return false;
  const auto [minX, maxX] = std::minmax_element(points.begin(), points.end(), [](const auto& p, const auto& q) { return p.cx < q.cx; });
  const auto [minY, maxY] = std::minmax_element(points.begin(), points.end(), [](const auto& p, const auto& q) { return p.cy < q.cy; });
  // The floors keep the ratio finite: 30 faces at one cy get a tiny spanY and so count as wide
  // once their cx values differ noticeably.
  const double spanX = std::max(maxX->cx - minX->cx, 0.000001);
  const double spanY = std::max(maxY->cy - minY->cy, 0.000001);
  const double r = spanX / spanY;
  return r >= 3.8 || (n >= 80 && r >= 2.6);
}

std::vector<GprSeat> computeGprGridLayout(const std::vector<GprLayoutPoint>& points, const GprImageDimensions& dimensions,
                                          const GprLandmarkList& landmarks, std::optional<int> fixedVerticalClusterCount) {
  if (points.empty()) return {};
  const bool wide = gprInferWideGroupLayout(points, dimensions);
  const std::vector<GprLayoutPoint> laidOut = gpr_grid::layoutPointsForSeatAlgorithm(points, landmarks, !wide);
  const double h = gpr_grid::medianHeight(laidOut);
  const int kUpper = gpr_grid::kUpperFromGeometry(laidOut, laidOut.size(), wide, h);
  const GprRowLabels rows = layoutRows(laidOut, wide, h, kUpper, fixedVerticalClusterCount);
  const std::vector<int> cols = gpr_grid::colAssignmentForRows(laidOut, rows);
  std::vector<GprSeat> seats(points.size());
  for (std::size_t i = 0; i < seats.size(); ++i) seats[i] = {cols[i], rows[i]};
  return seats;
}

std::vector<int> gprColAssignmentForRows(const std::vector<GprLayoutPoint>& points, const GprRowLabels& rows,
                                         const GprImageDimensions& dimensions, const GprLandmarkList& landmarks) {
  // Repeats the wide test and the tilt step of computeGprGridLayout, so the same rows get the same
  // columns from either entry.
  const bool wide = gprInferWideGroupLayout(points, dimensions);
  return gpr_grid::colAssignmentForRows(gpr_grid::layoutPointsForSeatAlgorithm(points, landmarks, !wide), rows);
}
