// The defect marks of a photo's faces by face id, and whether they changed between two face lists: the
// highlight plays again when a re-detection changes a mark, not when the list is only replaced.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"

using OgpMarkByFaceId = std::map<std::int64_t, std::optional<OgpFaceMarkIssue>>;

APP_EXPORT OgpMarkByFaceId ogpMarkIssueByFaceId(const std::vector<OgpFaceModel>& faces);
// The maps differ in size, or a face of the old list has another mark in the new one (a missing face
// counts as unmarked).
APP_EXPORT bool ogpMarkIssueSetChanged(const std::vector<OgpFaceModel>& before, const std::vector<OgpFaceModel>& after);
