// The seat layout's entry: every face of a group photo gets its row (1 = the front row) and column in one
// call. Pure functions on plain values; the image dimensions are the photo's height and width (either may
// be absent: only the ratio of the larger to the smaller counts).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/service/gpr_grid_measures.h"
#include "group_photo_roster/service/gpr_photo_tilt.h"

struct APP_EXPORT GprImageDimensions {
  std::optional<double> first;
  std::optional<double> second;
};

// `fixedVerticalClusterCount`: the total row count the user asked for, already within 1 .. min(n, 40).
APP_EXPORT std::vector<GprSeat> computeGprGridLayout(const std::vector<GprLayoutPoint>& points,
                                                     const GprImageDimensions& dimensions,
                                                     const GprLandmarkList& landmarks,
                                                     std::optional<int> fixedVerticalClusterCount = std::nullopt);
// One long, wide group (a panorama or a very long line) rather than a few deep rows.
APP_EXPORT bool gprInferWideGroupLayout(const std::vector<GprLayoutPoint>& points, const GprImageDimensions& dimensions);
// The columns for rows the caller has set.
APP_EXPORT std::vector<int> gprColAssignmentForRows(const std::vector<GprLayoutPoint>& points, const GprRowLabels& rows,
                                                    const GprImageDimensions& dimensions, const GprLandmarkList& landmarks);

namespace gpr_grid {

// Tilt-compensated when allowed and the landmarks line up with the points, else the points.
APP_EXPORT std::vector<GprLayoutPoint> layoutPointsForSeatAlgorithm(const std::vector<GprLayoutPoint>& points,
                                                                    const GprLandmarkList& landmarks, bool allowTilt);
// The largest row count the automatic layout may reach.
APP_EXPORT int kUpperFromGeometry(const std::vector<GprLayoutPoint>& points, std::size_t n, bool wide, double h);

// An extra-row candidate is kept only when it makes the rows more even by more than 1e-9.
APP_EXPORT bool keepsMoreRowsCandidate(double currentScore, double candidateScore);

}  // namespace gpr_grid
