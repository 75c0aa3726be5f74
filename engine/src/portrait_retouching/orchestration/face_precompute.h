// One face's cache: its crop square, the crop with flaws removed and the eye geometry from the face mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "image/rgb8_image.h"
#include "portrait_retouching/orchestration/face_cache.h"
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine {

struct FaceCropRect {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FaceCropRect&) const = default;
};

// The box grown to a square of 1.6 times its longer side about its centre, clipped to the photo.
FaceCropRect face_crop_rect(const FaceBox& box, uint32_t photo_width, uint32_t photo_height);

// The crop, its flaw removal when both flaw models are loaded, its eyes when the face mesh is; each part
// fails alone with its warning. Nothing when the crop is empty (a box outside the photo).
std::optional<FaceCache> session_face_precompute(const Rgb8Image& photo, const RetouchFace& face);

// What runs for face i right after its cache is built, on the same thread.
using FaceCacheFollowUp = std::function<void(std::size_t i, const FaceCache& cache)>;

// Every face's cache in face order, the faces side by side (their models each take one run at a time); a
// face without one (an empty crop) keeps an empty slot. Logs each face's time and the whole.
std::vector<std::optional<FaceCache>> face_caches_side_by_side(const Rgb8Image& photo,
                                                               std::span<const RetouchFace> faces,
                                                               const FaceCacheFollowUp& follow_up = {});

// Keeps `result` only when it differs from `input` in some byte.
std::optional<Rgb8Image> changed_or_nothing(const Rgb8Image& input, Rgb8Image result);

}  // namespace engine
