// Comparing stored face embeddings. Stored embeddings are not normalised, so similarity is the cosine: the
// dot product of both vectors after L2 normalisation.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"

inline constexpr double kOgpSimilarFaceMinCosine = 0.6;
inline constexpr std::size_t kOgpSimilarFaceLimit = 80;

// The sum of products of two stored features read as little-endian floats, in double precision; 0 when the
// lengths differ, are under 4 bytes or are not whole floats.
APP_EXPORT double ogpFeatureDotProduct(const QByteArray& a, const QByteArray& b);

// The faces whose cosine with `face` is at least the threshold, best first, at most the limit; faces on
// `excludedImageId` and `face` itself are left out, as are features of another length or without length.
APP_EXPORT std::vector<OgpFaceModel> ogpMostSimilarFaces(const std::vector<OgpFaceModel>& candidates,
                                                         const OgpFaceModel& face, std::int64_t excludedImageId,
                                                         double minCosine = kOgpSimilarFaceMinCosine,
                                                         std::size_t limit = kOgpSimilarFaceLimit);
