// Evening out a colour difference that the repaint leaves at the photo's top-left corner: a patch of
// off-colour pixels grown from (0, 0) is repainted from the colours just outside it towards one common
// surrounding colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

using RgbColor = std::array<uint8_t, 3>;

// Inclusive bounds.
struct PixelBox {
  uint32_t x0, y0, x1, y1;
};

inline constexpr uint16_t kOutsidePatch = 65535;

// The blended result, changed in place where the dilated mask (set from 128) covers (0, 0).
void smooth_corner_color_difference(Rgb8Image& image, const std::vector<uint8_t>& dilated_mask);

// The mean colour of the box's pixels outside the region that lie within 12 pixels of a region pixel of the
// box; none with fewer than 16 of them.
std::optional<RgbColor> ring_mean_color(const Rgb8Image& image, const std::vector<uint8_t>& region,
                                        uint32_t region_width, const PixelBox& box);

// 4-neighbour steps from each region pixel of the box to the nearest border pixel of the region (one with a
// neighbour outside the photo or the region); 65535 elsewhere.
std::vector<uint16_t> boundary_distance_map(const std::vector<uint8_t>& region, uint32_t width, uint32_t height,
                                            const PixelBox& box);

}  // namespace engine
