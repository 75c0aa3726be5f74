// The flaw removal's per-pixel maps: the 768 × 768 detection view and its tensor, the probability map
// brought back to the image, and the strength that follows from it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

// Bilinear with the half-pixel rule and unclamped fractions (negative near the top-left edge of a small
// image), each channel clamped to 0..255 and truncated.
Rgb8Image flaw_detection_view(const Rgb8Image& image);

// Planar R, G, B of (v / 255 − 0.5) × 2; also the image planes of the inpainting.
std::vector<float> signed_unit_planes(const Rgb8Image& image);

// The nearest detection value for every image pixel (integer division, no interpolation); `detection`
// holds at least 768 × 768 values.
std::vector<float> flaw_probability_map(std::span<const float> detection, uint32_t width, uint32_t height);

// 1 from 0.5 on, the probability itself from 0.35 on, else 0.
float flaw_strength(float probability);

// Per channel the truncated mean of the pixel's 3 × 3 neighbourhood inside the image (4 pixels at a corner,
// 6 along an edge).
Rgb8Image box_mean_3x3_rgb8(const Rgb8Image& image);
// Channel c of that mean at pixel (x, y) alone, for a pass that needs it at a few pixels.
uint8_t box_mean_3x3_at(const Rgb8Image& image, uint32_t x, uint32_t y, int c);

}  // namespace engine
