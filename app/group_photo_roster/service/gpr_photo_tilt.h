// The tilt of a group photo, measured on the eye lines of its frontal faces, and the layout points with
// that tilt rotated out, so that the rows of a tilted photo become level.
#pragma once

#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/service/gpr_grid_measures.h"

using GprLandmarkList = std::vector<std::optional<GprFaceLandmark>>;

APP_EXPORT bool gprLandmarkLooksFrontalForPhotoTilt(const GprFaceLandmark& landmark);
// Radians, positive when the right eye lies lower than the left; 0 with fewer than five frontal faces, or
// when the tilt is below about half a degree or above about 15 degrees.
APP_EXPORT double gprEstimatePhotoTiltRadians(const GprLandmarkList& landmarks);
// The points rotated by minus the tilt about their mean centre; unchanged when the lists differ in length.
APP_EXPORT std::vector<GprLayoutPoint> gprCompensateGridPointsForPhotoTilt(const std::vector<GprLayoutPoint>& points,
                                                                         const GprLandmarkList& landmarks);
