/*
 * Saves the pixels that clone strokes will read before painting changes them. The constructor
 * first works out the source rectangles and their total size, then keeps either one full copy or a
 * crop per stroke, and window() hides which was chosen. Indexes follow the stroke list given to
 * the constructor.
 */
#include "ogp_retouch/clone_snapshot.h"

#include <tbb/parallel_for.h>

#include <algorithm>

#include "ogp_retouch/clone_stamp_apply.h"

namespace engine {
namespace {

uint64_t rect_pixels(const PixelRect& rect) { return uint64_t{rect.width} * rect.height; }

}  // namespace

CloneSnapshot::CloneSnapshot(const Rgb8Image& canvas, std::span<const bridge::OgpCloneStampStroke> strokes)
    : width_(canvas.width), height_(canvas.height), crops_(strokes.size()) {
  uint64_t held = 0;
  for (size_t i = 0; i < strokes.size(); ++i) {
    if (!is_clone_stroke(strokes[i])) continue;
    crops_[i].rect = clone_stroke_source_rect(canvas.width, canvas.height, strokes[i]);
    if (crops_[i].rect) held += rect_pixels(*crops_[i].rect);
  }
  // Overlaps are counted again for each stroke: three 60 × 60 sources total 10800 pixels, so a 100
  // × 100 canvas is copied whole.
  if (held > uint64_t{canvas.width} * canvas.height) {
    crops_.clear();
    whole_ = canvas;
    return;
  }
  // Each task writes just its own crop and reads the canvas, so no locking is needed.
  tbb::parallel_for(size_t{0}, crops_.size(), [&](size_t i) {
    Crop& crop = crops_[i];
    if (!crop.rect) return;
    const PixelRect& rect = *crop.rect;
    const size_t row_bytes = size_t{rect.width} * 3;
    crop.pixels.resize(row_bytes * rect.height);
    for (uint32_t r = 0; r < rect.height; ++r) {
      const auto from = canvas.pixels.begin() + static_cast<ptrdiff_t>((size_t{rect.y + r} * canvas.width + rect.x) * 3);
      std::copy_n(from, row_bytes, crop.pixels.begin() + static_cast<ptrdiff_t>(r * row_bytes));
    }
  });
}

SampleWindow CloneSnapshot::window(size_t index) const {
  if (whole_) return whole_sample_window(*whole_);
  const Crop& crop = crops_.at(index);
  // A stroke without a source rectangle gets an empty window that still carries the canvas size.
  if (!crop.rect) return {nullptr, 0, 0, 0, width_, height_};
  return {crop.pixels.data(), crop.rect->width, crop.rect->x, crop.rect->y, width_, height_};
}

}  // namespace engine
