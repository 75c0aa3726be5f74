// Eye brightening over all faces: on every valid eye the white, iris and sharpening passes with amounts
// from the degree and the eye's openness. A face whose pass fails is logged and left as it was.
#pragma once

#include <optional>
#include <span>

#include "face/eyes/eye_region_masks.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/face_cache.h"
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine {

// The face box grown to a square of 1.6 times its longer side about its centre, clipped to the image.
MaskRect eye_brightening_roi(const FaceBox& box, uint32_t width, uint32_t height);

// caches: one slot per face, in face order; faces without a slot or without eyes are skipped.
WorkingRgb run_eye_brightening(std::span<const RetouchFace> faces, std::span<const std::optional<FaceCache>> caches,
                               WorkingRgb image, float degree);

}  // namespace engine
