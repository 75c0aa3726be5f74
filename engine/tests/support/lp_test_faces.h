// Faces for the face re-animation tests: a face record with its 106 points, as the app sends stored faces,
// and a photo with that face drawn on a gradient.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/records/group_photo_edit.h"
#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "live_portrait/paste.h"

namespace engine::testing {

// Eyes at (cx ∓ 20s, cy − 20s), mouth at (cx, cy + 40s), the 106 points on an ellipse around them.
DetectedFace lp_drawn_face(float cx = 200, float cy = 200, float scale = 1);

// A width × height gradient with the face of lp_drawn_face(cx, cy, scale) drawn on it: skin, eyes, mouth.
Rgb8Image lp_face_photo(uint32_t width, uint32_t height, float cx, float cy, float scale);

// The face replaced by itself from `photo` through the landmark fusion, which runs no model while the face
// carries its 106 points.
bridge::OgpReplaceOp lp_self_direct_replace(const std::string& photo, const DetectedFace& face);

// A square around the face that holds any paste of its crop at a crop scale up to 2.3, the crop turned by
// any angle; clipped at 0.
PasteRoi lp_near_face_box(const DetectedFace& face);

// Pixels that differ between two images of one size and lie outside the rectangle.
size_t lp_changes_outside(const Rgb8Image& a, const Rgb8Image& b, PasteRoi roi);

}  // namespace engine::testing
