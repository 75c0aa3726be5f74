// One face's parsing classes carried into an image: class id to a mask over the image. Class 1 is the face
// skin, 2 and 3 the brows, 4 and 5 the eyes, 6 a further facial class; 10 the nose and 11 … 13 the lips when a
// caller supplies them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "image/float_grid.h"

namespace engine {

// A class's values over an image of image_width × image_height that are held only over a window of it (a
// face's own part of the photo): every pixel outside the window is 0.
struct ClassMask {
  FloatGrid window;  // image pixel (left + x, top + y) at (y, x)
  std::size_t left = 0;
  std::size_t top = 0;
  std::size_t image_width = 0;
  std::size_t image_height = 0;

  ClassMask() = default;
  // A mask held over the whole image.
  ClassMask(FloatGrid whole)  // NOLINT(google-explicit-constructor): a whole-image grid is such a mask
      : window(std::move(whole)), image_width(window.cols), image_height(window.rows) {}
  ClassMask(FloatGrid held, std::size_t windowLeft, std::size_t windowTop, std::size_t width, std::size_t height)
      : window(std::move(held)), left(windowLeft), top(windowTop), image_width(width), image_height(height) {}

  // One past the window's last column and row.
  std::size_t right() const { return left + window.cols; }
  std::size_t bottom() const { return top + window.rows; }
  bool holds(std::size_t y, std::size_t x) const { return y >= top && y < bottom() && x >= left && x < right(); }
  float at(std::size_t y, std::size_t x) const { return holds(y, x) ? window.at(y - top, x - left) : 0.0f; }
  // The image rows [y0, y1) and columns [x0, x1) that the window holds, clipped to it (empty when apart).
  struct Span {
    std::size_t x0, y0, x1, y1;
  };
  Span held_part(std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) const {
    const std::size_t cx0 = std::max(x0, left);
    const std::size_t cy0 = std::max(y0, top);
    return {cx0, cy0, std::max(cx0, std::min(x1, right())), std::max(cy0, std::min(y1, bottom()))};
  }
};

using FaceClassMap = std::map<uint64_t, ClassMask>;

// Image pixels x0 … x1 and y0 … y1, both inclusive.
struct PixelBox {
  std::size_t x0 = 0;
  std::size_t y0 = 0;
  std::size_t x1 = 0;
  std::size_t y1 = 0;
};

// The box of the image pixels above `threshold` in any of the masks; none when there is no such pixel.
inline std::optional<PixelBox> box_above(std::initializer_list<const ClassMask*> masks, float threshold) {
  std::optional<PixelBox> box;
  for (const ClassMask* mask : masks)
    for (std::size_t r = 0; r < mask->window.rows; ++r)
      for (std::size_t c = 0; c < mask->window.cols; ++c) {
        if (!(mask->window.at(r, c) > threshold)) continue;
        const std::size_t x = mask->left + c;
        const std::size_t y = mask->top + r;
        if (!box) box = PixelBox{x, y, x, y};
        box->x0 = std::min(box->x0, x);
        box->y0 = std::min(box->y0, y);
        box->x1 = std::max(box->x1, x);
        box->y1 = std::max(box->y1, y);
      }
  return box;
}

// The class's mask when the map holds it for an image of exactly `width` × `height`, else null.
inline const ClassMask* image_sized_class(const FaceClassMap* classes, uint64_t id, uint32_t width, uint32_t height) {
  if (!classes) return nullptr;
  const auto found = classes->find(id);
  if (found == classes->end() || found->second.image_height != height || found->second.image_width != width)
    return nullptr;
  return &found->second;
}

// The classes of `ids`, in that order, that the map holds at image size.
inline std::vector<const ClassMask*> image_sized_classes(const FaceClassMap* classes, std::initializer_list<uint64_t> ids,
                                                         uint32_t width, uint32_t height) {
  std::vector<const ClassMask*> found;
  for (uint64_t id : ids)
    if (const ClassMask* mask = image_sized_class(classes, id, width, height)) found.push_back(mask);
  return found;
}

}  // namespace engine
