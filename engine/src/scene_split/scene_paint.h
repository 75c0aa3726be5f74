// Painting over the subject (background mode) or the background (subject mode) of a photo before its
// scene embedding, from the photo's saliency map.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

enum class ScenePaintMode : uint8_t { background = 1, subject = 2 };

using RgbColour = std::array<uint8_t, 3>;

// A width × height mask, rows from the top.
struct SceneMask {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> values;
};

// Nearest-neighbour sampling of a b × c map onto w × h, clamped to 0..1; all zeros for an empty map.
SceneMask resize_mask_nearest(std::span<const float> map, uint32_t b, uint32_t c, uint32_t w, uint32_t h);

// Maximum (dilation) / minimum (erosion) over the square window of radius r, shrunk at the borders.
SceneMask dilate_saliency_mask(const SceneMask& mask, uint32_t r);
SceneMask erode_saliency_mask(const SceneMask& mask, uint32_t r);

// Window radius from the photo size: ⌊max side ÷ 200⌋ within 4..10 (4 below 5).
uint32_t saliency_window_radius(uint32_t width, uint32_t height);

// Mean colour of the pixels whose mask value is at most / at least `threshold`; none when fewer than
// 50 / 80 pixels qualify.
std::optional<RgbColour> mean_colour_where_mask_at_most(const Rgb8Image& photo, const SceneMask& mask, float threshold);
std::optional<RgbColour> mean_colour_where_mask_at_least(const Rgb8Image& photo, const SceneMask& mask, float threshold);

// Paints `photo` in place; `saliency` is the map M at the photo's size.
void paint_by_saliency(Rgb8Image& photo, const SceneMask& saliency, ScenePaintMode mode);

}  // namespace engine
