// The preview material of face-clustering project cards: recent photos for projects not clustered yet
// (one query per slice of six projects), person cover faces with their avatar files for clustered ones
// (four projects at a time). Failures end the pass and reach the caller; what was delivered stays.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/face_model.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_project.h"

using FcRecentImages = std::map<std::int64_t, std::vector<ImageModel>>;
using FcCoverAvatars = std::vector<std::optional<QString>>;

struct FcCardPreviewSources {
  std::function<QCoro::Task<FcRecentImages>(std::vector<std::int64_t> projectIds)> recentImages;
  std::function<QCoro::Task<std::vector<FaceModel>>(std::int64_t projectId)> coverFaces;
  std::function<QCoro::Task<FcCoverAvatars>(std::vector<FaceModel> faces, QString projectFolder)> coverAvatars;
};

struct FcCardPreviewSink {
  // The ids of one slice and the entries found for them (projects without photos have none).
  std::function<void(const std::vector<std::int64_t>& projectIds, FcRecentImages images)> recentImages;
  // One clustered project's cover faces and their avatar paths, parallel.
  std::function<void(std::int64_t projectId, std::vector<FaceModel> faces, FcCoverAvatars avatars)> covers;
};

APP_EXPORT QCoro::Task<> loadFcCardPreviews(std::vector<Project> projects, FcCardPreviewSources sources,
                                            FcCardPreviewSink sink);
