// The in-memory copy of a replacement row just written, and the face id a replacement is anchored to.
#pragma once

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"

// A face's own id; for a baked face the id of the face it stands for. Throws OgpEditStateError
// "烘焙脸缺少身份锚点" for a baked face without it.
APP_EXPORT std::int64_t ogpReplacementAnchorFaceId(const OgpFaceModel& face);

APP_EXPORT OgpReplacementPair ogpReplacementPairAfterUpsert(std::int64_t blendSeq, std::int64_t sourceFaceId,
                                                            std::int64_t targetFaceId,
                                                            std::optional<std::int64_t> targetBakedFaceId,
                                                            const OgpReplacementWeights& weights);
// The target's anchor id, and the target itself as the baked target when it is a baked face.
APP_EXPORT OgpReplacementPair ogpReplacementPairAfterUpsertForTarget(std::int64_t blendSeq, std::int64_t sourceFaceId,
                                                                     const OgpFaceModel& targetFace,
                                                                     const OgpReplacementWeights& weights);
