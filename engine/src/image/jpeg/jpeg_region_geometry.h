// Geometry of region decoding: rectangles between displayed and stored pixels under the EXIF
// orientations, alignment to the MCU grid, and whether an aligned block still holds a displayed point.
#pragma once

#include <cstdint>

#include "image/exif/exif_orientation.h"
#include "image/jpeg/jpeg_turbo_core.h"

namespace engine {

// A rectangle in displayed pixels computed from a stored block.
struct DisplayRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const DisplayRect&) const = default;
};

struct PointF {
  float x = 0;
  float y = 0;
};

// The stored point under the displayed point (x, y); W × H is the stored size.
PointF display_to_stored(ExifOrientation orientation, float stored_width, float stored_height, PointF display);
// The displayed point over the stored point.
PointF stored_to_display(ExifOrientation orientation, float stored_width, float stored_height, PointF stored);

// The displayed rectangle (integers) as a stored rectangle, clipped to the W × H picture, at least 1 a side.
StoredRect map_rect_to_stored(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height, uint32_t x,
                              uint32_t y, uint32_t width, uint32_t height);

// The displayed rectangle covered by a stored block, at least 1 a side.
DisplayRect map_rect_to_display(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height,
                                StoredRect block);

// The block widened to the MCU grid: it starts on the grid, ends on it or at the picture's edge, and is at
// least one MCU a side. MCU sides of 0 count as 1.
StoredRect align_rect_to_mcu(StoredRect rect, McuSize mcu, uint32_t stored_width, uint32_t stored_height);

bool region_holds_display_point(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height,
                                PointF display, StoredRect region);
bool region_holds_display_centre(ExifOrientation orientation, uint32_t stored_width, uint32_t stored_height,
                                 uint32_t display_width, uint32_t display_height, StoredRect region);

}  // namespace engine
