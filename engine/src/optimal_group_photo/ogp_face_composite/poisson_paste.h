// Carrying a fused 512 face crop back into its photo: warped into the paste rectangle, optionally sharpened
// inside the paste mask, and copied wherever the mask is on. A masked copy: all softness of the seam comes
// from the 512 blend, so no gradient-domain equation is solved.
#pragma once

#include "face/alignment/affine_transform.h"
#include "image/rgb8_image.h"
#include "live_portrait/paste.h"

namespace engine {

// Whether the rectangle is non-empty and lies wholly inside the photo (sums in 64 bits).
bool paste_roi_fits(PasteRoi roi, const Rgb8Image& photo);

// The sharpening strength a caller passes: clamped to 0..1, 0 when not finite.
float sharpen_strength(float amount);

// A copy of `photo` in which each rectangle pixel whose mask weight (clamped to 0..1) exceeds 0.001 is the
// crop sampled through `to_crop` (photo to crop, scaled by the crop's size over 512). `amount` sharpens the
// patch inside the mask first: a non-finite amount does not, others are clamped to 0..1. A rectangle that
// is empty, reaches outside the photo, or is not covered by the mask gives the unchanged copy.
Rgb8Image poisson_paste(const Rgb8Image& fused_crop, const Rgb8Image& photo, const AffineMatrix& to_crop,
                        const RoiMask& paste_mask, PasteRoi roi, float amount);

}  // namespace engine
