// The one-to-one matching of single photos to group faces: cosine similarity of a face's stored embedding
// and a photo's, pairs at 0.5 or more taken highest first so that no face and no photo is used twice,
// and the face that stands for a photo showing several people. Pure functions.
#pragma once

#include <QByteArray>
#include <bridge/records/face.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "app_export.h"

inline constexpr double kGprMatchThreshold = 0.5;

// 0 when the lengths differ, either is empty, or either has no length; sums in double precision.
APP_EXPORT double gprCosineSimilarity(const std::vector<float>& face, const std::vector<double>& photo);
// A stored face embedding; empty when shorter than one value or not a whole number of values, so that
// such a face never binds.
APP_EXPORT std::vector<float> gprFaceEmbeddingFromFeature(const QByteArray& feature);

struct GprFaceAssignment {
  std::optional<std::size_t> photo;  // index into the photos; none: the face stays unbound
  double similarity = 0;
  bool operator==(const GprFaceAssignment&) const = default;
};

// One entry per face. Pairs are listed face by face, photo by photo, then taken by similarity, highest
// first (a stable sort keeps that order among equals).
APP_EXPORT std::vector<GprFaceAssignment> gprUniquePhotoPerFace(const std::vector<std::vector<float>>& faces,
                                                                const std::vector<std::vector<double>>& photos);

// The face of a single photo: the highest detection score (the first of equals); with `largest`, the
// largest box, equal areas by the higher score, then the first. None for a photo without faces.
APP_EXPORT std::optional<std::size_t> gprBestIdFaceIndex(const bridge::ImageFaceResult& image, bool largest);
