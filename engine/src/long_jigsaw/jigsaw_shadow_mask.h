// The shadow mask of one tile and its darkening of the canvas.
//
// Each of the two shadow layers is a filled rectangle under a Gaussian blur. A blurred rectangle is the
// product of two blurred one-dimensional boxes, so the mask keeps those four profiles instead of two full
// grey images: the values are the same, at a fraction of the memory and time.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "image/rgb8_image.h"
#include "long_jigsaw/jigsaw_shadow_params.h"

namespace engine {

struct JigsawShadowMask {
  uint32_t width = 0;   // tile width + 2 × pad + 4; the tile's corner sits at (margin, margin)
  uint32_t height = 0;  // tile height + 2 × pad + 4
  int32_t margin = 0;
  // The blurred boxes of the darker layer (value 102) and the lighter one (value 51) along x and y.
  std::vector<float> dark_x, dark_y, light_x, light_y;
  // The bounding box of the values above 1, right and bottom exclusive; empty when left == right.
  uint32_t box_left = 0, box_top = 0, box_right = 0, box_bottom = 0;

  // min(round(102 × dark) + round(51 × light), 255) at (x, y).
  uint8_t value(uint32_t x, uint32_t y) const;
};

// One axis of a rectangle [begin, end) of ones in `length` zeros, blurred by a Gaussian of `sigma` whose
// normalised kernel is cut at ⌈3 sigma⌉; outside the axis counts as 0.
std::vector<float> blurred_box_profile(uint32_t length, int64_t begin, int64_t end, float sigma);

JigsawShadowMask build_jigsaw_shadow_mask(uint32_t tile_width, uint32_t tile_height, const JigsawShadowParams& params);

// Darkens the canvas under the mask of a tile whose corner is at (corner_x, corner_y): each channel c of a
// pixel under a value v > 1 becomes (c × (255 − v) + 127) / 255. Parts outside the canvas are skipped.
void apply_jigsaw_shadow(Rgb8Image& canvas, const JigsawShadowMask& mask, int64_t corner_x, int64_t corner_y);

// The masks of one export, one per tile size.
class JigsawShadowMasks {
 public:
  explicit JigsawShadowMasks(const JigsawShadowParams& params) : params_(params) {}
  const JigsawShadowMask& mask_for(uint32_t tile_width, uint32_t tile_height);
  size_t size() const { return masks_.size(); }

 private:
  JigsawShadowParams params_;
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, JigsawShadowMask> masks_;
};

}  // namespace engine
