// What the face painters of the preview share: the photo's faces and the ids of its replaced faces, each
// held behind a pointer so that painters compare them by identity (the overlay hands over new objects when
// their contents change).
#pragma once

#include <QSet>

#include <cstdint>
#include <memory>
#include <vector>

#include "optimal_group_photo/data/ogp_face_model.h"

using OgpFaceList = std::shared_ptr<const std::vector<OgpFaceModel>>;
using OgpFaceIdSet = std::shared_ptr<const QSet<std::int64_t>>;
