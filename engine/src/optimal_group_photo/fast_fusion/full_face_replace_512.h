// The whole-face path of identity enhance: the donor's real face and the edited face, each cut out at 512 by
// its landmarks, the donor's reshaped onto the edited one, harmonised to the light of the face it replaces,
// blended and pasted back into the edited photo.
#pragma once

#include <array>
#include <expected>

#include "image/rgb8_image.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/paste.h"
#include "optimal_group_photo/fast_fusion/face_space_512.h"
#include "runtime/engine_error.h"

namespace engine {

// 3 × 3, row-major; points map with map_point_projective.
using Matrix3x3 = Matrix3;

// A 512 × 512 crop of a photo in which a face is upright.
struct AlignedFaceCrop {
  Rgb8Image image;
  Matrix3x3 to_crop;   // photo pixel → crop pixel
  Matrix3x3 to_image;  // crop pixel → photo pixel
};

// Photo to crop for a face given by its 106 points: turned so that eyes-to-mouth points down, the
// landmarks' rotated box scaled to 512 / 2.3 of its longer side, its centre at crop (256, 320).
Matrix3x3 donor_face_crop_matrix(Landmarks106 landmarks);

struct FullFaceReplaceInput {
  const Rgb8Image& paste_image;  // the edited photo that receives the face
  const Rgb8Image& light_image;  // the photo before the edit, of paste_image's size: the light the face takes
  const Rgb8Image& face_image;   // the donor photo
  Landmarks106 paste_landmarks;  // in paste_image's pixels
  Landmarks106 frame_landmarks;  // in paste_image's pixels: the face before the edit, which frames the crop
  Landmarks106 face_landmarks;   // in face_image's pixels
  float sharpen_amount;
  PasteRoi paste_roi;
};

// The edited photo with the donor face pasted into paste_roi, or the donor crop's warp error.
std::expected<Rgb8Image, EngineError> full_face_replace_512(const FullFaceReplaceInput& input);

}  // namespace engine
