// Whether a person is seen on one photo only, or only on a few near-identical shots, as the engine marks
// its clusters; needed again when the app joins clusters.
#pragma once

#include <bridge/records/cluster.h>

#include <vector>

#include "app_export.h"

// `photoOfFace` gives the photo index (into `photos`) of every global face number.
APP_EXPORT bool ogpClusterIsIsolated(const bridge::FaceCluster& cluster, const std::vector<std::size_t>& photoOfFace,
                                     const std::vector<bridge::ImageFaceResult>& photos);
