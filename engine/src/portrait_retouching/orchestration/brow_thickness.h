// Brow thickness: the band across each brow stretched (thicker) or compressed (thinner) by resampling the
// already warped image around the brows, blended in with a soft brow mask.
#pragma once

#include <span>

#include "image/working_rgb.h"
#include "portrait_retouching/face_reshaping/face_geometry.h"
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine {

// For every face with 106 landmarks and both brow classes; faces it cannot place are left as they are.
// `left` goes with the class-3 brow, `right` with the class-2 brow.
void apply_brow_thickness(WorkingRgb& image, std::span<const RetouchFace> faces, float left, float right);

// The eye distance (landmarks 35 and 93, at least 28 px) over 128, kept within 0.75 … 1.35.
float brow_thickness_scale(std::span<const FacePoint> landmarks);

// The colour the thickening maps to the pixel-centre position (px, py): the across-brow distance divided by
// 1 + 0.52 v w (kept within 0.58 … 1.62), sampled bilinearly.
Rgb3f brow_source_sample(const WorkingRgb& image, float px, float py, const MaskAxis& frame, float value, float strength);

}  // namespace engine
