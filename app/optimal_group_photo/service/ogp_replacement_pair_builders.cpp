/*
 * Builds a replacement record from values already at hand. A baked target is recorded under the id
 * of the face it stands for, which the anchor lookup supplies or refuses with an error.
 */
#include "optimal_group_photo/service/ogp_replacement_pair_builders.h"

#include "optimal_group_photo/service/ogp_edit_state_error.h"

std::int64_t ogpReplacementAnchorFaceId(const OgpFaceModel& face) {
  if (!face.isBaked) return face.id;
  if (!face.originalFaceId) throw OgpEditStateError("烘焙脸缺少身份锚点");
  return *face.originalFaceId;
}

// The sequence, source and target values share one integer type, so swapping two of them still
// compiles.
OgpReplacementPair ogpReplacementPairAfterUpsert(std::int64_t blendSeq, std::int64_t sourceFaceId,
                                                 std::int64_t targetFaceId,
                                                 std::optional<std::int64_t> targetBakedFaceId,
                                                 const OgpReplacementWeights& weights) {
  OgpReplacementPair pair;
  pair.targetFaceId = targetFaceId;
  pair.sourceFaceId = sourceFaceId;
  pair.weights = weights;
  pair.blendSeq = blendSeq;
  pair.targetBakedFaceId = targetBakedFaceId;
  return pair;
}

OgpReplacementPair ogpReplacementPairAfterUpsertForTarget(std::int64_t blendSeq, std::int64_t sourceFaceId,
                                                          const OgpFaceModel& targetFace,
                                                          const OgpReplacementWeights& weights) {
  // Keeps the baked face's own id beside the anchor: baked face 90 standing for 12 gives target 12
  // and baked target 90, while plain face 12 gives no baked target.
  const std::optional<std::int64_t> baked = targetFace.isBaked ? std::optional(targetFace.id) : std::nullopt;
  return ogpReplacementPairAfterUpsert(blendSeq, sourceFaceId, ogpReplacementAnchorFaceId(targetFace), baked, weights);
}
