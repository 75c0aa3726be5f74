// The defect marks of stored faces: the one mark the overlay shows, the full list the automatic expression
// correction works from, and the photo with the fewest marked faces.
#pragma once

#include <QSet>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_image_model.h"

enum class OgpFaceMarkIssue { closedEye, sideProfile, pitchUp, pitchDown, headTilt };

// None without pose landmarks, even for closed eyes.
APP_EXPORT std::optional<OgpFaceMarkIssue> ogpPrimaryFaceMarkIssue(const OgpFaceModel& face);
APP_EXPORT bool ogpFaceHasDefectHighlightReplaceIssue(const OgpFaceModel& face);
APP_EXPORT bool ogpFaceNeedsAutoBestReplace(const OgpFaceModel& face);
// Closed eyes first, then side profile, head tilt, raised and lowered head.
APP_EXPORT std::vector<OgpFaceMarkIssue> ogpFaceAllDefectIssues(const OgpFaceModel& face);
APP_EXPORT bool ogpFaceShownInIssueHighlight(const OgpFaceModel& face, const QSet<std::int64_t>& faceIds);
APP_EXPORT bool ogpImageHasIssueMarkedFaces(const std::vector<OgpFaceModel>& faces);
// Of the photos with faces, the one with the fewest marked faces; the smaller id on equal counts.
APP_EXPORT std::optional<OgpImageModel> ogpPickLeastDefectImage(
    const std::map<std::int64_t, std::vector<OgpFaceModel>>& facesByImage, const std::vector<OgpImageModel>& images);
// Whether two faces are posed alike closely enough to swap one for the other directly.
APP_EXPORT bool ogpFacePairPoseSimilarForDirectReplace(const OgpFaceModel& a, const OgpFaceModel& b);
