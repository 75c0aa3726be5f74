// The geometry between an aligned 256 × 256 face and its eyes: the box around an eye's contour, the
// square eye crop the classifier sees, and an eye box taken back into the pixels of the photo.
#pragma once

#include <array>
#include <optional>

#include "bridge/records/eye.h"
#include "face/alignment/affine_transform.h"
#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine {

// Corners (x1, y1) and (x2, y2) in aligned-face pixels.
struct EyeBox {
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  bool operator==(const EyeBox&) const = default;
};

// The box around an eye's 16 contour points, widened to at least 1.15 × the corner distance and grown so
// that a nearly shut eye still gives a tall enough crop. Nothing when a half side comes out below 4.
std::optional<EyeBox> eye_box_from_contour(const std::array<FacePoint, 16>& contour, FacePoint corner_a,
                                           FacePoint corner_b);

// The box's square cut from the aligned face; a square that leaves the face is cut where it overlaps and
// padded with grey (128) around the centre. Nothing when the overlap is empty.
std::optional<Rgb8Image> crop_eye_square(const Rgb8Image& aligned_face, const EyeBox& box);

// The bounding rectangle of the box's four corners mapped through `matrix`.
bridge::ClosedEyeRegion eye_box_to_roi_rect(const EyeBox& box, const AffineMatrix& matrix);

}  // namespace engine
