// The expression edit that corrects a face's defects on the face itself, when no other shot offers a good
// face of the same person.
#pragma once

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/service/ogp_expression_controls.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"

// Whether the face carries the points an expression edit needs: the stored five points and 106 points.
APP_EXPORT bool ogpFaceHasAutoEditLandmarks(const OgpFaceModel& face);
// The full defect list, with a raised or lowered head found by the relaxed pitch rule when it has none.
APP_EXPORT std::vector<OgpFaceMarkIssue> ogpFaceAutoEditDefectIssues(const OgpFaceModel& face);
// The head-raise control for a raised (up) or lowered head: from the stored pitch when its sign agrees, else
// from the pitch points, else a fixed 13 degrees.
APP_EXPORT double ogpAutoPitchControl(const OgpFaceModel& face, bool up);
// None unless the face can be edited and has a defect.
APP_EXPORT std::optional<OgpExpressionControls> ogpAutoExpressionControlsForFace(const OgpFaceModel& face,
                                                                                 std::optional<double> cropScale);
