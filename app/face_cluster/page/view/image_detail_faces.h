// The rules of the photo sidebar that need no widget: the file size text, which faces of the photo are the
// shown person's own (or, among the unclassified photos, those of nobody) and which are others', and
// which faces lead to another person.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/face_model.h"

// What the clustered view shows beside the photo.
struct FcSidebarShown {
  std::optional<std::int64_t> clusterId;  // the shown person
  bool isUnclassified = false;            // the unclassified photos are listed
};

struct FcSidebarFaceGroups {
  std::vector<FaceModel> own;     // the shown person's faces, or the faces of nobody in the unclassified list
  std::vector<FaceModel> others;  // every other face
};

// "n B" below 1024, else KB below 1048576, else MB, with one decimal.
APP_EXPORT QString fcFormatFileSize(std::int64_t bytes);
APP_EXPORT bool fcIsSelfFace(const FaceModel& face, const FcSidebarShown& shown);
// Not a self face, and the face has a person to go to.
APP_EXPORT bool fcIsFaceClickable(const FaceModel& face, const FcSidebarShown& shown);
// In the order of `faces`.
APP_EXPORT FcSidebarFaceGroups fcSplitSidebarFaces(const std::vector<FaceModel>& faces, const FcSidebarShown& shown);
// The distinct persons of the faces in first-seen order; faces without a person are skipped.
APP_EXPORT std::vector<std::int64_t> fcFacePersonIds(const std::vector<FaceModel>& faces);
