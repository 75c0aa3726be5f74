// Refinements of the row labels that look at each face's horizontal neighbours (people in a back row
// stand in the gaps between the heads in front, which a clustering on height alone mixes up), and the
// automatic row pipelines built from them. None creates a label its input did not hold.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/service/gpr_grid_measures.h"

namespace gpr_grid {

// Majority vote among the faces in a window of cx positions.
APP_EXPORT GprRowLabels refineRowsByCxNeighborhood(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h);
// A face moves to an adjacent row whose median vertical key is clearly nearer.
APP_EXPORT GprRowLabels snapAdjacentRowMedians(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h);
// Faces of adjacent rows whose vertical strips overlap by more than half are one row.
APP_EXPORT GprRowLabels mergeAdjacentRowsWhenStripOverlaps(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels,
                                                     double h);
// A wide gap in a row is filled with a face of an adjacent row standing near its middle.
APP_EXPORT GprRowLabels refineRowsByHorizontalGaps(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h);
// For long rows that drift up or down across a wide photo.
APP_EXPORT GprRowLabels refineWideRowsByCxBand(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h);

// Half-widths of the cx windows of the neighbourhood vote (5 .. 13) and the wide band refinement (4 .. 10).
APP_EXPORT std::size_t neighborhoodHalfWindow(std::size_t n);
APP_EXPORT std::size_t wideBandHalfWindow(std::size_t n);

// The median vertical key of the faces at cx positions first .. last, except `own`, labelled `label`.
APP_EXPORT std::optional<double> medianCyNeighbors(const std::vector<std::size_t>& order,
                                                   const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels,
                                                   std::size_t first, std::size_t last, std::size_t own, int label);

APP_EXPORT GprRowLabels fullAutoRowPipelineWithStrip(const std::vector<GprLayoutPoint>& points, double h);
APP_EXPORT GprRowLabels wideAutoRowPipeline(const std::vector<GprLayoutPoint>& points, double h);

}  // namespace gpr_grid
