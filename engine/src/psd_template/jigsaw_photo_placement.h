// Where one photo goes in a PSD collage export: its cover size, the crop window around the user's pan and
// the paste origin on the output. Single-precision geometry; round() is half away from zero.
#pragma once

#include <cstdint>

namespace engine {

struct SlotOnCanvas {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

struct PhotoPlacement {
  uint32_t scaled_width = 1;  // the photo resampled to cover the slot
  uint32_t scaled_height = 1;
  uint32_t crop_x = 0;  // the crop window inside the scaled photo
  uint32_t crop_y = 0;
  uint32_t crop_width = 0;
  uint32_t crop_height = 0;
  int64_t paste_x = 0;  // the crop's top-left pixel on the output
  int64_t paste_y = 0;
  bool operator==(const PhotoPlacement&) const = default;
};

// scale_x, scale_y: output size over template canvas size. The pan offsets are limited to half the
// scaled photo's overflow on each axis (an offset that is not a number counts as 0).
PhotoPlacement place_photo(const SlotOnCanvas& slot, float scale_x, float scale_y, uint32_t photo_width,
                           uint32_t photo_height, float offset_x, float offset_y);

}  // namespace engine
