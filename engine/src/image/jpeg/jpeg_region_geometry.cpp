/*
 * Converts points and rectangles between the displayed picture and the stored one, and fits stored
 * rectangles to the MCU grid. A region decode maps its displayed box to stored pixels, aligns it,
 * checks that a displayed point is still inside, and maps the aligned block back to learn what it
 * shows. The functions keep no state, and the width and height given with an orientation are the
 * stored ones in both directions. Coordinates are edges rather than pixel indices, so a mirror is
 * w - x, not w - 1 - x.
 */
#include "image/jpeg/jpeg_region_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// Smaller and larger of two values; a value that is not a number yields to the other.
struct Span {
  float lo;
  float hi;
};
Span ordered(float a, float b) { return {std::fmin(a, b), std::fmax(a, b)}; }

// Needed because ordered still yields a value that is not a number when both of its inputs are.
float nan_to(float value, float fallback) { return std::isnan(value) ? fallback : value; }

uint32_t align_axis_start(uint32_t start, uint32_t mcu) { return start - start % mcu; }

// The end is rounded up from the unaligned start, then measured from the aligned one. With an MCU
// of 16 and limit 1000, start 990 and length 10 end at 1000; the grid end 1008 is cut to 1000, and
// from 976 the length is 24.
uint32_t aligned_axis_length(uint32_t start, uint32_t length, uint32_t mcu, uint32_t limit, uint32_t aligned_start) {
  // Summed in 64 bits, since start + length can pass the 32-bit range.
  const uint64_t end = static_cast<uint64_t>(start) + length;
  const uint64_t grid_end = (end + mcu - 1) / mcu * mcu;
  const uint64_t right = std::min<uint64_t>(limit, grid_end);
  const uint64_t span = right > aligned_start ? right - aligned_start : 0;
  return static_cast<uint32_t>(std::max<uint64_t>(mcu, span));
}

}  // namespace

// For a stored picture of 4000 × 3000 under Rotate90Cw, the displayed corner (0, 0) lies over (0,
// 3000), the stored bottom-left corner.
PointF display_to_stored(ExifOrientation orientation, float w, float h, PointF p) {
  switch (orientation) {
    case ExifOrientation::Normal:
      return {p.x, p.y};
    case ExifOrientation::MirrorHorizontal:
      return {w - p.x, p.y};
    case ExifOrientation::Rotate180:
      return {w - p.x, h - p.y};
    case ExifOrientation::MirrorVertical:
      return {p.x, h - p.y};
    case ExifOrientation::Rotate90CwMirrorHorizontal:
      return {p.y, p.x};
    case ExifOrientation::Rotate90Cw:
      return {p.y, h - p.x};
    case ExifOrientation::Rotate270CwMirrorHorizontal:
      return {w - p.y, h - p.x};
    case ExifOrientation::Rotate270Cw:
      return {w - p.y, p.x};
  }
  // Reached only by a value outside the enumerators, which is treated as upright.
  return p;
}

// The exact inverse of display_to_stored, so a change to a case in one needs the matching change
// in the other. The two quarter turns and the anti-diagonal mirror have different formulas here
// because w and h stay the stored sides.
PointF stored_to_display(ExifOrientation orientation, float w, float h, PointF p) {
  switch (orientation) {
    case ExifOrientation::Normal:
      return {p.x, p.y};
    case ExifOrientation::MirrorHorizontal:
      return {w - p.x, p.y};
    case ExifOrientation::Rotate180:
      return {w - p.x, h - p.y};
    case ExifOrientation::MirrorVertical:
      return {p.x, h - p.y};
    case ExifOrientation::Rotate90CwMirrorHorizontal:
      return {p.y, p.x};
    case ExifOrientation::Rotate90Cw:
      return {h - p.y, p.x};
    case ExifOrientation::Rotate270CwMirrorHorizontal:
      return {h - p.y, w - p.x};
    case ExifOrientation::Rotate270Cw:
      return {p.y, w - p.x};
  }
  return p;
}

StoredRect map_rect_to_stored(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height, uint32_t x,
                              uint32_t y, uint32_t width, uint32_t height) {
  const float w = static_cast<float>(stored_width);
  const float h = static_cast<float>(stored_height);
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  // Two opposite corners are enough, but a turn or mirror can swap which is smaller, hence the
  // ordering below. Under Rotate90Cw on 4000 × 3000, the box (100, 200, 50 × 80) gives (200, 2900)
  // and (280, 2850), so the stored rectangle is (200, 2850, 80 × 50).
  const PointF a = display_to_stored(orientation, w, h, {fx, fy});
  const PointF b =
      display_to_stored(orientation, w, h, {fx + static_cast<float>(width), fy + static_cast<float>(height)});
  const Span sx = ordered(a.x, b.x);
  const Span sy = ordered(a.y, b.y);
  const float lo_x = std::max(0.0f, nan_to(sx.lo, 0.0f));
  const float lo_y = std::max(0.0f, nan_to(sy.lo, 0.0f));
  // A box wholly beyond the picture makes the difference negative; the lower bound of 1 then keeps
  // the size valid.
  const float hi_x = std::min(w, nan_to(sx.hi, w));
  const float hi_y = std::min(h, nan_to(sy.hi, h));
  return {saturate_u32(std::floor(lo_x)), saturate_u32(std::floor(lo_y)), round_u32(std::max(1.0f, hi_x - lo_x)),
          round_u32(std::max(1.0f, hi_y - lo_y))};
}

// Under Rotate90Cw on 4000 × 3000, the stored block (192, 2848, 96 × 64) shows the displayed
// rectangle (88, 192, 64 × 96). The result is not clipped, so a block reaching past the stored
// picture can give a negative origin.
DisplayRect map_rect_to_display(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height,
                                StoredRect block) {
  const float w = static_cast<float>(stored_width);
  const float h = static_cast<float>(stored_height);
  const float x0 = static_cast<float>(block.x);
  const float y0 = static_cast<float>(block.y);
  const float x1 = x0 + static_cast<float>(block.width);
  const float y1 = y0 + static_cast<float>(block.height);
  const std::array<PointF, 4> corners = {
      stored_to_display(orientation, w, h, {x0, y0}), stored_to_display(orientation, w, h, {x1, y0}),
      stored_to_display(orientation, w, h, {x0, y1}), stored_to_display(orientation, w, h, {x1, y1})};
  float min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
  for (const PointF& c : corners) {
    min_x = std::min(min_x, c.x);
    max_x = std::max(max_x, c.x);
    min_y = std::min(min_y, c.y);
    max_y = std::max(max_y, c.y);
  }
  return {min_x, min_y, std::max(1.0f, max_x - min_x), std::max(1.0f, max_y - min_y)};
}

StoredRect align_rect_to_mcu(StoredRect rect, McuSize mcu, uint32_t stored_width, uint32_t stored_height) {
  // A side of 0 would divide by zero in the rounding.
  const uint32_t mcu_w = std::max<uint32_t>(mcu.width, 1);
  const uint32_t mcu_h = std::max<uint32_t>(mcu.height, 1);
  const uint32_t x0 = align_axis_start(rect.x, mcu_w);
  const uint32_t y0 = align_axis_start(rect.y, mcu_h);
  return {x0, y0, aligned_axis_length(rect.x, rect.width, mcu_w, stored_width, x0),
          aligned_axis_length(rect.y, rect.height, mcu_h, stored_height, y0)};
}

// The point is moved into stored pixels, where the region is given. The test is half-open, so a
// point on the right or bottom edge is outside.
bool region_holds_display_point(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height,
                                PointF display, StoredRect region) {
  const PointF p =
      display_to_stored(orientation, static_cast<float>(stored_width), static_cast<float>(stored_height), display);
  const float x0 = static_cast<float>(region.x);
  const float y0 = static_cast<float>(region.y);
  return x0 <= p.x && p.x < x0 + static_cast<float>(region.width) && y0 <= p.y &&
         p.y < y0 + static_cast<float>(region.height);
}

bool region_holds_display_centre(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height,
                                 uint32_t display_width, uint32_t display_height, StoredRect region) {
  const PointF centre{static_cast<float>(display_width) / 2, static_cast<float>(display_height) / 2};
  return region_holds_display_point(orientation, stored_width, stored_height, centre, region);
}

}  // namespace engine
