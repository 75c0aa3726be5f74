/*
 * Builds a mask of the protected face classes over the whole image and uses it to hold back a skin
 * mask. The masks and inverse affines of all usable faces are packed for the GPU along with a
 * region that encloses the faces; the CPU fallback reads the face entries directly and repeats the
 * same checks, so the two selections must stay in step. The region's values are dilated, blurred
 * and copied into a full-size grid. body_skin_mask then reduces skin by that protection, and
 * blur_mask builds on its result.
 */
#include "portrait_retouching/shared/face_protect_mask.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "gpu/gpu_context.h"
#include "image/mask_utils.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/saturating_cast.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// 262144 values. A shorter mask is skipped on both paths; of a longer one only this many are used.
constexpr std::size_t kProtectMaskValues = std::size_t{kFaceSpaceSide} * kFaceSpaceSide;

// The size test has to stand first, since it keeps the indexing from running on a short list. A
// NaN determinant fails the comparison.
bool protect_affine_usable(const std::vector<float>& m) {
  return m.size() == 6 && std::abs(m[0] * m[4] - m[1] * m[3]) >= 1e-6f;
}

// Inverts the image affine in advance, so each pixel needs only multiplications and additions. The
// affine must have passed protect_affine_usable, or det may be zero. Scale 2 with shift (100, 50)
// gives 0.5, 0, -50 and 0, 0.5, -25, which takes (110, 60) to (5, 5). maskOffset is where the mask
// starts in the packed values.
ExpandCombineAffine protect_inverse_affine(const std::vector<float>& m, uint32_t maskOffset) {
  const float det = m[0] * m[4] - m[1] * m[3];
  return {m[4] / det,
          -m[1] / det,
          (m[1] * m[5] - m[2] * m[4]) / det,
          -m[3] / det,
          m[0] / det,
          (m[2] * m[3] - m[0] * m[5]) / det,
          maskOffset};
}

// A box that grows as points are folded in. The caller starts the minimums at the image size, and
// the maximums start at 0, so the first point inside the image replaces both.
struct ProtectBounds {
  float minX;
  float minY;
  float maxX = 0.0f;
  float maxY = 0.0f;
  // A NaN never wins.
  void fold(float x, float y) {
    minX = x < minX ? x : minX;
    minY = y < minY ? y : minY;
    maxX = x > maxX ? x : maxX;
    maxY = y > maxY ? y : maxY;
  }
};

// Four corners are enough: an affine turns the square into a parallelogram, whose extremes lie at
// its corners.
void fold_face_square(const std::vector<float>& m, ProtectBounds& bounds) {
  constexpr float kLast = static_cast<float>(kFaceSpaceSide - 1);
  for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, std::pair{kLast, 0.0f}, std::pair{0.0f, kLast}, std::pair{kLast, kLast}})
    bounds.fold(m[0] * u + m[1] * v + m[2], m[3] * u + m[4] * v + m[5]);
}

// The region M of the protect mask: the GPU when a context is there, the CPU otherwise or after a failure.
FloatGrid protect_region_values(std::span<const FaceParsingEntry* const> faces, std::span<const float> maskData,
                                std::span<const ExpandCombineAffine> affines, const ExpandCombineRegion& region) {
  if (gpu_context_available()) {
    auto values = gpu_expand_combine(maskData, affines, region);
    // A result of the wrong size counts as a failure too, which is why the warning below has to
    // tell a missing value from a bad one.
    if (values && values->size() == std::size_t{region.width} * region.height) {
      log_info(kRetouchLogModule, "[face_protect_mask] GPU expand_combine 完成");
      FloatGrid grid(region.height, region.width);
      grid.values = std::move(*values);
      return grid;
    }
    log_warn(kRetouchLogModule, "[face_protect_mask] GPU 失败，回退 CPU: {}",
             values ? std::string("GPU readback 失败") : values.error());
  }
  return expand_combine_cpu(faces, kFaceProtectClasses, static_cast<int32_t>(region.x), static_cast<int32_t>(region.y),
                            region.width, region.height);
}

}  // namespace

// Goes from each output pixel back into every face and keeps the largest value found, so
// overlapping faces and classes don't add up. The result is indexed from the region's corner:
// entry (0, 0) is image pixel (x0, y0). The face pointers must not be null.
FloatGrid expand_combine_cpu(std::span<const FaceParsingEntry* const> faces, std::span<const uint32_t> classes,
                             int32_t x0, int32_t y0, uint32_t roiWidth, uint32_t roiHeight) {
  FloatGrid out(roiHeight, roiWidth);
  // Tasks get separate rows and each writes only its own, so the output needs no lock.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, roiHeight, 4), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      // Added in 64 bits, so a large offset plus the row index can't overflow before the
      // conversion to float.
      const float py = static_cast<float>(static_cast<int64_t>(y0) + static_cast<int64_t>(i));
      for (std::size_t j = 0; j < roiWidth; ++j) {
        const float px = static_cast<float>(static_cast<int64_t>(x0) + static_cast<int64_t>(j));
        float d = 0.0f;
        for (const FaceParsingEntry* face : faces) {
          if (!protect_affine_usable(face->affine)) continue;
          const std::vector<float>& m = face->affine;
          const float inverseDet = 1.0f / (m[0] * m[4] - m[1] * m[3]);
          const int32_t u = saturating_i32(std::round((m[4] * (px - m[2]) - m[1] * (py - m[5])) * inverseDet));
          const int32_t v = saturating_i32(std::round((m[0] * (py - m[5]) - m[3] * (px - m[2])) * inverseDet));
          // Past the far edges the face is skipped; negative positions go on and read as 0 below.
          // Either way d is unchanged, and the index is only formed inside the square.
          if (u > 511 || v > 511) continue;
          for (uint32_t id : classes) {
            const auto mask = face->masks.find(id);
            if (mask == face->masks.end() || mask->second.size() < kProtectMaskValues) continue;
            const float value =
                u < 0 || v < 0 ? 0.0f : mask->second[static_cast<std::size_t>(v) * kFaceSpaceSide + static_cast<std::size_t>(u)];
            // Starting from 0 and comparing this way, d never goes negative and ignores a NaN in
            // the mask.
            d = value > d ? value : d;
          }
        }
        out.at(i, j) = d;
      }
    }
  });
  return out;
}

std::optional<FloatGrid> face_protect_mask(std::span<const RetouchFace> faces, uint32_t width, uint32_t height) {
  std::vector<const FaceParsingEntry*> parsed;
  for (const RetouchFace& face : faces)
    if (face.parsing) parsed.push_back(&*face.parsing);
  // Without a parsed face there is no mask at all, which body_skin_mask treats as no protection.
  if (parsed.empty()) return std::nullopt;

  ProtectBounds bounds{static_cast<float>(width), static_cast<float>(height)};
  std::vector<float> maskData;
  std::vector<ExpandCombineAffine> affines;
  for (const FaceParsingEntry* face : parsed) {
    if (!protect_affine_usable(face->affine)) continue;
    fold_face_square(face->affine, bounds);
    for (uint32_t id : kFaceProtectClasses) {
      const auto mask = face->masks.find(id);
      if (mask == face->masks.end() || mask->second.size() < kProtectMaskValues) continue;
      // The offset has to be taken before the values are appended: the first mask starts at 0, the
      // second at 262144.
      affines.push_back(protect_inverse_affine(face->affine, static_cast<uint32_t>(maskData.size())));
      maskData.insert(maskData.end(), mask->second.begin(), mask->second.begin() + kProtectMaskValues);
    }
  }
  if (affines.empty()) return std::nullopt;

  // The margin of 17 is 7 + 10, the halves of 15 and 21 rounded down, the sizes passed to the
  // dilation and blur below. The 64-bit type keeps the subtraction from overflowing at the ends of
  // the 32-bit range.
  const int64_t x0 = std::max<int64_t>(0, int64_t{saturating_i32(bounds.minX)} - 17);
  const int64_t y0 = std::max<int64_t>(0, int64_t{saturating_i32(bounds.minY)} - 17);
  // The end is exclusive, hence 18 and not 17: a maxX of 100 gives 118, so the last column is 117.
  const int64_t x1 = std::min<int64_t>(width, int64_t{saturating_i32(bounds.maxX)} + 18);
  const int64_t y1 = std::min<int64_t>(height, int64_t{saturating_i32(bounds.maxY)} + 18);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  const ExpandCombineRegion region{width,
                                   height,
                                   static_cast<uint32_t>(x0),
                                   static_cast<uint32_t>(y0),
                                   static_cast<uint32_t>(x1 - x0),
                                   static_cast<uint32_t>(y1 - y0)};
  log_info(kRetouchLogModule, "[face_protect_mask] roi={}×{} (全图 {}×{}), affines={}", region.width, region.height,
           width, height, affines.size());

  // Dilation comes first, so the blur softens the edge of the widened mask and not of the original
  // one.
  const FloatGrid softened =
      gaussian_blur_by_size(dilate_mask(protect_region_values(parsed, maskData, affines, region), 15), 21);
  FloatGrid out(height, width);
  // Puts the region back at its place in the image: row i goes to row region.y + i, starting at
  // column region.x.
  for (std::size_t i = 0; i < softened.rows; ++i)
    std::copy_n(softened.row(i), softened.cols, out.row(region.y + i) + region.x);
  log_info(kRetouchLogModule, "[face_protect_mask] 完成");
  return out;
}

// Scales skin by one minus the protection: protection 0.25 and skin 0.8 give 0.6. Protection above
// 1 counts as 1, and negative products become 0. Without a protect mask, skin is returned as it
// came.
FloatGrid body_skin_mask(const std::optional<FloatGrid>& protect, const FloatGrid& skin) {
  FloatGrid combined = skin;
  if (protect) {
    // Stops at the shorter of the two grids; values beyond it keep the plain skin value.
    const std::size_t count = std::min(protect->values.size(), combined.values.size());
    for (std::size_t k = 0; k < count; ++k)
      combined.values[k] = std::max(0.0f, (1.0f - std::min(protect->values[k], 1.0f)) * skin.values[k]);
  }
  return combined;
}

FloatGrid blur_mask(const std::optional<FloatGrid>& protect, const FloatGrid& skin) {
  FloatGrid combined = body_skin_mask(protect, skin);
  // Weak values are removed before the blur, so they don't spread: 0.19 becomes 0 and 0.2 stays.
  // The negated comparison clears a NaN as well. The blurred edges may fall below 0.2 again.
  for (float& value : combined.values)
    if (!(value >= 0.2f)) value = 0.0f;
  return gaussian_blur_by_size(combined, 15);
}

}  // namespace engine
