/*
 * Puts a warped face crop back into a copy of its photo, inside a rectangle and under a mask. The
 * rectangle is checked against photo and mask first, since the row copy relies on it for its
 * pointer arithmetic; sharpening precedes the copy and touches only the patch.
 */
#include "optimal_group_photo/ogp_face_composite/poisson_paste.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

void copy_masked_patch(Rgb8Image& out, const Rgb8Image& patch, const RoiMask& mask, PasteRoi roi) {
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, roi.height), [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t i = rows.begin(); i != rows.end(); ++i) {
      // roi.y + i is a 32-bit sum; paste_roi_fits has already shown that it stays below the
      // photo's height.
      uint8_t* line = out.pixels.data() + (size_t{roi.y + i} * out.width + roi.x) * 3;
      const uint8_t* source = patch.pixels.data() + size_t{i} * roi.width * 3;
      for (uint32_t k = 0; k < roi.width; ++k) {
        const float w = mask.weight(i, k);
        // Both comparisons fail for NaN, which thus becomes 0 and is not pasted.
        const float m = w > 1.0f ? 1.0f : (w > 0.0f ? w : 0.0f);
        // The weight is only a switch: at 0.5 the patch pixel replaces the photo's completely.
        if (m > 0.001f) std::copy_n(source + size_t{k} * 3, 3, line + size_t{k} * 3);
      }
    }
  });
}

}  // namespace

bool paste_roi_fits(PasteRoi roi, const Rgb8Image& photo) {
  // In 32 bits, x 4294967290 plus width 10 would wrap to 4 and appear to fit.
  return roi.width > 0 && roi.height > 0 && uint64_t{roi.x} + roi.width <= photo.width &&
         uint64_t{roi.y} + roi.height <= photo.height;
}

float sharpen_strength(float amount) {
  if (!std::isfinite(amount)) return 0.0f;
  return std::min(std::max(amount, 0.0f), 1.0f);
}

Rgb8Image poisson_paste(const Rgb8Image& fused_crop, const Rgb8Image& photo, const AffineMatrix& to_crop,
                        const RoiMask& paste_mask, PasteRoi roi, float amount) {
  Rgb8Image out = copy_rgb8(photo);
  // Nothing of the patch would be pasted: skip warping and sharpening it.
  if (!paste_roi_fits(roi, photo) || !paste_mask.covers(roi.width, roi.height)) return out;
  Rgb8Image patch = warp_face_to_paste_roi(fused_crop, static_cast<int32_t>(roi.x), static_cast<int32_t>(roi.y),
                                           roi.width, roi.height, to_crop);
  if (std::isfinite(amount)) {
    const float a = sharpen_strength(amount);
    if (a > 0.0f) sharpen_face_roi(patch, roi.width, roi.height, paste_mask, a);
  }
  copy_masked_patch(out, patch, paste_mask, roi);
  return out;
}

}  // namespace engine
