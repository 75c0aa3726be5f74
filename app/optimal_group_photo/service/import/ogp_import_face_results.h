// The face results an import or a re-clustering hands to clustering: stored faces rebuilt as engine
// detections, and the engine's fresh results, in the project's photo order.
#pragma once

#include <QString>
#include <bridge/records/face.h>

#include <map>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_import_plan.h"

// The photo's path and its faces that carry an embedding, as detections.
APP_EXPORT bridge::ImageFaceResult ogpImageFaceResultFromCachedFaces(const std::vector<OgpFaceModel>& faces,
                                                                     const OgpImageModel& image);
APP_EXPORT bridge::ImageFaceResult ogpEmptyImageFaceResult(const QString& path);
// One result per photo to cluster: stored faces for the photos an incremental import keeps, the engine's
// result (or an empty one) for the others.
APP_EXPORT std::vector<bridge::ImageFaceResult> ogpMergeResultsForClustering(
    const OgpImportPlan& plan, const std::map<QString, bridge::ImageFaceResult>& engineResults);
