// The model results of one photo, built once so that moving a slider never runs a model again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "portrait_retouching/body_reshaping/body_pose.h"
#include "portrait_retouching/body_reshaping/fbbr_precompute.h"
#include "portrait_retouching/body_reshaping/group_body_flow.h"
#include "portrait_retouching/orchestration/face_cache.h"
#include "portrait_retouching/orchestration/retouch_face.h"
#include "portrait_retouching/shared/float_nd_array.h"

namespace engine {

struct RetouchInferenceCache {
  std::vector<RetouchFace> faces;  // detection order
  // One slot per face, same order; an empty slot is a face without cache.
  std::vector<std::optional<FaceCache>> face_caches;
  // The whole photo with body flaws removed; only when that changed some byte.
  std::optional<Rgb8Image> body_flaw_removed;
  std::optional<BodyPose> body_pose;
  std::optional<FbbrPrecompute> fbbr_precompute;
  // With several faces: the persons whose torso was found under their face (the body flow reads these in
  // place of the whole photo's pose), and what the page tells about those left out; empty when none.
  std::vector<PersonBody> persons;
  std::string body_notice;
  uint32_t image_width = 0;
  uint32_t image_height = 0;
  // The skin model's first output with its own dimensions, values brought into 0..1.
  std::optional<FloatNdArray> skin_seg;
  // Some face's longer box side is above 0.4 × the photo's longer side.
  bool large_face = false;
};

}  // namespace engine
