// The mask uploaded with an AI repaint patch: opaque black where the image stays, transparent where the
// service repaints.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct RgbaMask {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width × height × 4
};

// A width × height mask, (0, 0, 0, 255) everywhere but the rectangle at (x, y) of w × h clipped to it,
// which is (0, 0, 0, 0).
RgbaMask selection_mask(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t w, uint32_t h);

// The mask at exactly width × height: pixel blocks for a common integer enlargement, else nearest-neighbour
// to the largest size of its aspect that fits, then the last column and row repeated or the top-left kept.
RgbaMask scale_mask_to(const RgbaMask& mask, uint32_t width, uint32_t height);

}  // namespace engine
