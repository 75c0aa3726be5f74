// Rectangles of an AI repaint crop context in whole pixels.
#pragma once

#include <cstdint>

#include "bridge/records/group_photo_edit.h"

namespace engine {

// One axis of a rectangle snapped to whole pixels of a side `limit` long: start = floor(max(left, 0)),
// end = min(ceil(left + extent), limit) (start + 1 when that is not past start), size at least 1 and
// within what is left of the side. A value that is not finite is read as 0.
struct PixelSpan {
  uint32_t start = 0;
  uint32_t size = 1;
  bool operator==(const PixelSpan&) const = default;
};
PixelSpan snap_pixel_span(double left, double extent, uint32_t limit);

// A value that is not finite read as 0.
double finite_or_zero(double value);

// The context moved into an image of width × height from one of source width × height (a source side
// of 0 keeps the scale 1): rectangles scaled, rounded and clamped into the image, with a selection that
// keeps its place relative to the crop. The scale and the four sizes are copied.
bridge::OgpAiInpaintCropContext rescale_crop_context(const bridge::OgpAiInpaintCropContext& context, uint32_t width,
                                                     uint32_t height, float source_width, float source_height);

}  // namespace engine
