// One face-parsing class of a face carried from its 512 × 512 face space into the image.
#pragma once

#include <cstdint>
#include <optional>

#include "image/float_grid.h"
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine {

// The class at height × width; nothing when the face has no parsing or no mask of that class.
std::optional<FloatGrid> face_class_mask(const RetouchFace& face, uint32_t class_id, uint32_t width, uint32_t height);

}  // namespace engine
