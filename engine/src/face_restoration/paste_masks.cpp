/*
 * Builds the per-pixel weights for blending a face into its region. A solid face square is warped
 * into the region and eroded to the edge mask; the sum of that mask sizes a second erosion and
 * blur, which give the soft mask. Separately, parsed labels become a feathered weight in face
 * coordinates, which can then be warped the same way to lower the soft mask.
 */
#include "face_restoration/paste_masks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "image/mask_utils.h"

namespace engine {
namespace {

constexpr float kEdgeFloor = 1e-6f;
constexpr size_t kSkinReach = 41;
constexpr size_t kShapeBlurTaps = 101;
constexpr float kShapeBlurSigma = 11.0f;
constexpr size_t kShapeBorder = 10;

struct Window {
  size_t top = 0, left = 0, rows = 0, cols = 0;
};

// The bounding box of the values above the floor widened by `pad`, clipped; nothing when there are none.
std::optional<Window> edge_window(const FloatGrid& edge, size_t pad, double& sum) {
  // The box starts inside out, so in a grid with rows top > bottom holds until a value passes the
  // floor.
  size_t top = edge.rows, left = edge.cols, bottom = 0, right = 0;
  sum = 0;
  for (size_t y = 0; y < edge.rows; ++y) {
    for (size_t x = 0; x < edge.cols; ++x) {
      const float v = edge.at(y, x);
      // Written as a negated comparison so that NaN is skipped as well.
      if (!(v > kEdgeFloor)) continue;
      sum += v;
      top = std::min(top, y), left = std::min(left, x), bottom = std::max(bottom, y), right = std::max(right, x);
    }
  }
  if (top > bottom) return std::nullopt;
  const size_t y0 = top > pad ? top - pad : 0;
  const size_t x0 = left > pad ? left - pad : 0;
  // bottom and right are inclusive, hence the + 1 for an exclusive end.
  const size_t y1 = std::min(edge.rows, bottom + pad + 1);
  const size_t x1 = std::min(edge.cols, right + pad + 1);
  return Window{y0, x0, std::max<size_t>(1, y1 - y0), std::max<size_t>(1, x1 - x0)};
}

bool is_shape_class(uint8_t label) { return label >= 1 && label <= 13; }
// Background, hair, hat and the like never join the face through the skin's neighbourhood.
bool is_excluded_near_skin(uint8_t label) {
  // Label 15 is in neither this set nor the shape classes, so it counts only within the skin's
  // reach.
  return label == 0 || label == 14 || label == 16 || label == 17 || label == 18;
}

}  // namespace

SoftMaskPlan soft_mask_plan(double edge_sum, double spread) {
  // The root of the sum approximates the side of the covered square. A sum of 160000 gives n = 400
  // and q = 20, so at spread 1 r is 40, the kernel 41 and the pad 85. Below n = 20, q is 0 and the
  // inner maximum keeps r at 2 and the kernel at 3.
  const auto n = std::max<int64_t>(1, static_cast<int64_t>(std::floor(std::sqrt(edge_sum))));
  const int64_t q = n / 20;
  const auto r = std::max<int64_t>(1, std::llround(2.0 * std::max(1.0, static_cast<double>(q) * spread)));
  // Setting the lowest bit keeps the kernel odd, so it has a centre pixel: r = 3 gives 5.
  const auto kernel = static_cast<size_t>((r + 1) | 1);
  return {static_cast<size_t>(r), kernel, static_cast<size_t>(r) + kernel + 4};
}

FloatGrid soft_mask_from_edge(const FloatGrid& edge, double spread) {
  FloatGrid soft(edge.rows, edge.cols);
  double sum = 0;
  // The window depends on the plan, which depends on the sum: a first pass without padding gives the sum.
  if (!edge_window(edge, 0, sum)) return soft;
  const SoftMaskPlan plan = soft_mask_plan(sum, spread);
  // The first pass found a value above the floor, so this one has a window too; it only adds the
  // padding and arrives at the same sum.
  const Window w = *edge_window(edge, plan.window_pad, sum);
  FloatGrid part(w.rows, w.cols);
  for (size_t y = 0; y < w.rows; ++y)
    std::copy_n(edge.row(w.top + y) + w.left, w.cols, part.row(y));
  const FloatGrid blurred = gaussian_blur_mask(erode_mask(part, plan.erode_size), plan.kernel, 0.0f);
  // Pixels outside the window keep the zero that soft started with.
  for (size_t y = 0; y < w.rows; ++y) std::copy_n(blurred.row(y), w.cols, soft.row(w.top + y) + w.left);
  return soft;
}

PasteMasks paste_masks(const PasteGeometry& geometry, uint32_t face_size) {
  const ByteMask full{face_size, face_size, std::vector<uint8_t>(static_cast<size_t>(face_size) * face_size, 255)};
  const FloatGrid coverage =
      warp_mask_to_roi(full, geometry.region_to_face, geometry.region.width, geometry.region.height);
  PasteMasks masks;
  masks.edge = erode_mask(coverage, 2);
  masks.soft = soft_mask_from_edge(masks.edge, geometry.spread);
  return masks;
}

FloatGrid face_shape_mask(const FaceLabelMap& labels) {
  const size_t rows = labels.height;
  const size_t cols = labels.width;
  FloatGrid shape(rows, cols);
  FloatGrid skin(rows, cols);
  // Labels, shape and skin share one row-major index, so the label vector must not hold more than
  // width × height entries.
  for (size_t i = 0; i < labels.labels.size(); ++i) {
    shape.values[i] = is_shape_class(labels.labels[i]) ? 1.0f : 0.0f;
    skin.values[i] = labels.labels[i] == 1 ? 1.0f : 0.0f;
  }
  const FloatGrid near_skin = dilate_mask(skin, kSkinReach);
  for (size_t i = 0; i < labels.labels.size(); ++i) {
    if (near_skin.values[i] > 0.0f && !is_excluded_near_skin(labels.labels[i])) shape.values[i] = 1.0f;
  }
  shape = gaussian_blur_mask(gaussian_blur_mask(shape, kShapeBlurTaps, kShapeBlurSigma), kShapeBlurTaps,
                             kShapeBlurSigma);
  for (size_t y = 0; y < rows; ++y) {
    for (size_t x = 0; x < cols; ++x) {
      // Cleared after the blurs, which would otherwise spread weight back into the border. With
      // 512 rows, rows 0 to 9 and 502 to 511 become zero.
      const bool border = y < kShapeBorder || x < kShapeBorder || y + kShapeBorder >= rows || x + kShapeBorder >= cols;
      if (border) shape.at(y, x) = 0.0f;
    }
  }
  return shape;
}

void narrow_to_face_shape(FloatGrid& soft, const FloatGrid& shape, const PasteGeometry& geometry) {
  ByteMask bytes{static_cast<uint32_t>(shape.cols), static_cast<uint32_t>(shape.rows),
                 std::vector<uint8_t>(shape.values.size())};
  // The fraction is cut off, not rounded: 0.5 becomes 127, and only a full 1.0 reaches 255.
  for (size_t i = 0; i < shape.values.size(); ++i)
    bytes.bytes[i] = static_cast<uint8_t>(std::floor(255.0f * std::clamp(shape.values[i], 0.0f, 1.0f)));
  const FloatGrid carried =
      warp_mask_to_roi(bytes, geometry.region_to_face, geometry.region.width, geometry.region.height);
  // The minimum can only lower the blend weight. Values pair up by index, so soft must have the
  // region's dimensions.
  for (size_t i = 0; i < soft.values.size(); ++i) soft.values[i] = std::min(soft.values[i], carried.values[i]);
}

}  // namespace engine
