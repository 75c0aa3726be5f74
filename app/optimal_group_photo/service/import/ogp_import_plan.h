// Which photos an import analyses: only the new ones when the project's stored faces can be clustered again
// as they are, else every photo of the project.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_image_model.h"
#include "optimal_group_photo/data/ogp_project_folders.h"

class SqliteConnection;

using OgpFacesByImage = std::map<std::int64_t, std::vector<OgpFaceModel>>;

struct APP_EXPORT OgpImportPlan {
  std::vector<OgpImageModel> existingImages;
  QStringList newPaths;
  QStringList pathsToAnalyze;
  bool incremental = false;
  OgpFacesByImage facesByImage;
  std::optional<OgpFacesByImage> cachedFacesByImage;
  bool detectClosedEyes = true;

  // Reads the project's photos, faces and setting on the caller's connection.
  static OgpImportPlan resolve(SqliteConnection& db, const OgpProjectFolders& folders, const QStringList& workingPaths,
                               std::int64_t projectId);

  // The existing photos the dialog shows as one line rather than rows; none for an incremental import.
  QStringList backgroundAnalyzePaths() const;
  QStringList clusterPathsInOrder() const;
};

// False when nothing is new, or when a stored face of a photo that stays has no usable embedding.
APP_EXPORT bool ogpCanReuseCachedFacesForIncremental(const OgpFacesByImage& facesByImage, const QSet<QString>& newPaths,
                                                     const std::vector<OgpImageModel>& existingImages);
// Every face of the project by photo, each list by face id.
APP_EXPORT OgpFacesByImage ogpGroupFacesByImage(std::vector<OgpFaceModel> faces);
