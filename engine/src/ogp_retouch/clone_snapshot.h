// What the clone strokes of one call read, copied from the canvas before any stroke paints on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"
#include "ogp_retouch/stroke_paint.h"

namespace engine {

// Each clone stroke's own source rectangle, or the whole canvas when those rectangles hold more pixels than it.
class CloneSnapshot {
 public:
  CloneSnapshot(const Rgb8Image& canvas, std::span<const bridge::OgpCloneStampStroke> strokes);

  // The pixels strokes[index] reads, for a clone stroke of the list given.
  SampleWindow window(size_t index) const;

 private:
  struct Crop {
    std::optional<PixelRect> rect;
    std::vector<uint8_t> pixels;
  };

  uint32_t width_ = 0, height_ = 0;
  std::optional<Rgb8Image> whole_;
  std::vector<Crop> crops_;
};

}  // namespace engine
