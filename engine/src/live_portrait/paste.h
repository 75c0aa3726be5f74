// Putting a re-rendered face crop back into its photo: the rectangle the crop covers, inverse-mapping warps
// of the face and of masks into that rectangle, masked sharpening, the blend and the merge of per-face patches.
// Matrices are the first two rows (a, b, c, d, e, f: u = a·x + b·y + c, v = d·x + e·y + f). Row loops run on
// the data-parallel pool, each task writing only its own rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "face/alignment/affine_transform.h"
#include "image/rgb8_image.h"

namespace engine {

// The photo rectangle a pasted face may change.
struct PasteRoi {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PasteRoi&) const = default;
};

// height × width × 3 weights in 0..1 over a paste rectangle, the three channels equal; channel 0 is read.
struct RoiMask {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> values;

  float weight(uint32_t row, uint32_t column) const { return values[(size_t{row} * width + column) * 3]; }
  // Whether the mask can be read over a rectangle of width × height.
  bool covers(uint64_t w, uint64_t h) const { return width >= w && height >= h && values.size() >= size_t{width} * height * 3; }
};

// The rectangle that the 512 crop square covers through `to_photo`, grown by `margin`, inside the photo,
// and at least 32 pixels (or the whole side of a narrower photo) on each side.
PasteRoi paste_roi_bounds(const AffineMatrix& to_photo, uint32_t width, uint32_t height, float margin);

// Bilinear sample at (u, v); none outside [0, W − 1] × [0, H − 1] or for an empty image.
std::optional<std::array<uint8_t, 3>> sample_bilinear_rgb(const Rgb8Image& image, float u, float v);

// The w × h RGB patch at (x, y) of the photo sampled from `face`, which stands for the 512 crop at its own
// resolution; black where the position falls outside the face.
Rgb8Image warp_face_to_paste_roi(const Rgb8Image& face, int32_t x, int32_t y, uint32_t w, uint32_t h,
                                 const AffineMatrix& to_crop);

// As above with `photo_to_face` mapping straight to face pixels; `coverage` (w · h values) gets 1 where a
// sample exists and 0 where it does not.
Rgb8Image warp_large_face_to_paste_roi(const Rgb8Image& face, int32_t x, int32_t y, uint32_t w, uint32_t h,
                                       const AffineMatrix& photo_to_face, std::span<float> coverage);

// A grey mask image read as the 512 crop, warped into the rectangle: weight min((R + G + B) / 765, 1).
RoiMask warp_mask_to_paste_roi(const Rgb8Image& mask, int32_t x, int32_t y, uint32_t w, uint32_t h,
                               const AffineMatrix& to_crop);

// The border fade template warped into the rectangle: weight = template value / 255.
RoiMask warp_mask_template_to_roi(int32_t x, int32_t y, uint32_t w, uint32_t h, const AffineMatrix& to_crop);

// Unsharp mask of the first min(h, H) rows and min(w, W) columns, its strength the squared mask weight; weights
// below √0.06 leave a pixel alone. Means of the 5 × 5 window clipped to the region. A mask smaller than the
// region leaves the image alone.
void sharpen_face_roi(Rgb8Image& image, uint32_t w, uint32_t h, const RoiMask& mask, float amount);

// A copy of the photo with the face warped into the rectangle and blended by mask × coverage, sharpened by
// `amount` (clamped to 0..1, not finite 0). A rectangle that does not fit leaves the copy unchanged.
Rgb8Image paste_face_into_photo(const Rgb8Image& face, const Rgb8Image& photo, const AffineMatrix& photo_to_face,
                                const RoiMask& mask, PasteRoi roi, float amount);

// Merges a patch computed on `base` into `out`: out = (out − base) · (1 − m) + patch, so changes merged
// earlier survive where m < 1. The patch is either roi-sized or photo-sized; anything else, a base of
// another size or a rectangle outside the photo leaves `out` alone.
void paste_roi_patch(Rgb8Image& out, const Rgb8Image& patch, const Rgb8Image& base, PasteRoi roi,
                     const RoiMask& mask);

}  // namespace engine
