/*
 * Adds the displacement fields of faces and hair into one interleaved dx, dy buffer. The bounds of
 * all the fields are gathered first and clipped to the image, then each field is added pixel by
 * pixel at its offset inside those bounds. Where fields overlap, their displacements sum.
 */
#include "portrait_retouching/orchestration/field_union.h"

#include <algorithm>

namespace engine {
namespace {

// Right and bottom are exclusive. 64-bit values keep x0 + width from overflowing the 32-bit range.
struct UnionBounds {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
};

void fold_field_bounds(std::span<const DisplacementField> fields, UnionBounds& bounds) {
  for (const DisplacementField& f : fields) {
    bounds.left = std::min<int64_t>(bounds.left, f.x0);
    bounds.top = std::min<int64_t>(bounds.top, f.y0);
    bounds.right = std::max<int64_t>(bounds.right, int64_t{f.x0} + static_cast<int64_t>(f.width));
    bounds.bottom = std::max<int64_t>(bounds.bottom, int64_t{f.y0} + static_cast<int64_t>(f.height));
  }
}

void add_field_into(const DisplacementField& f, const UnionBounds& b, MergedField& merged) {
  for (std::size_t r = 0; r < f.height; ++r) {
    const int64_t y = int64_t{f.y0} + static_cast<int64_t>(r);
    if (y < b.top || y >= b.bottom) continue;
    for (std::size_t c = 0; c < f.width; ++c) {
      const int64_t x = int64_t{f.x0} + static_cast<int64_t>(c);
      if (x < b.left || x >= b.right) continue;
      const std::size_t k = r * f.width + c;
      // Two floats per pixel, row by row: with left 10, right 14 and top 5, pixel (12, 6) lands at
      // (1 · 4 + 2) · 2 = 12, so dx goes to 12 and dy to 13.
      const std::size_t at = static_cast<std::size_t>((y - b.top) * (b.right - b.left) + (x - b.left)) * 2;
      merged.flow[at] += f.dx[k];
      merged.flow[at + 1] += f.dy[k];
    }
  }
}

}  // namespace

std::optional<MergedField> union_warp_roi(std::span<const DisplacementField> face_fields,
                                          std::span<const DisplacementField> hair_fields, uint32_t width,
                                          uint32_t height) {
  if (face_fields.empty() && hair_fields.empty()) return std::nullopt;
  // Starts inside out, so the first field replaces the edges. In an image 100 wide, a field at x0
  // = 120 leaves left at 100 and right is clipped to 100, which the area test below rejects.
  UnionBounds b{width, height, 0, 0};
  fold_field_bounds(face_fields, b);
  fold_field_bounds(hair_fields, b);
  b.right = std::min<int64_t>(width, b.right);
  b.left = std::max<int64_t>(b.left, 0);
  if (b.right - b.left < 1) return std::nullopt;
  b.bottom = std::min<int64_t>(height, b.bottom);
  b.top = std::max<int64_t>(b.top, 0);
  if (b.bottom - b.top < 1) return std::nullopt;
  MergedField merged;
  merged.width = static_cast<uint32_t>(b.right - b.left);
  merged.height = static_cast<uint32_t>(b.bottom - b.top);
  merged.x0 = static_cast<int32_t>(b.left);
  merged.y0 = static_cast<int32_t>(b.top);
  // Must start at zero, since the fields are added on and gaps between them have to mean no
  // movement.
  merged.flow.assign(std::size_t{merged.width} * merged.height * 2, 0.0f);
  for (const DisplacementField& f : face_fields) add_field_into(f, b, merged);
  for (const DisplacementField& f : hair_fields) add_field_into(f, b, merged);
  return merged;
}

}  // namespace engine
