// The repair mask of brush inpainting: strokes stamped as discs along their polylines, then widened by a
// square maximum filter; and the sizes that follow from the working image.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/records/inpaint.h"

namespace engine {

// A W × H byte mask, 255 where a later stroke last painted, 0 where it erased or nothing touched.
std::vector<uint8_t> build_stroke_mask(const std::vector<bridge::InpaintStroke>& strokes, uint32_t width,
                                       uint32_t height);

// Every pixel within `radius` (a square, clipped at the edges) of a pixel of 128 or more becomes 255.
std::vector<uint8_t> dilate_square(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height,
                                   uint32_t radius);

// round(min side × 0.008) within 3..24.
uint32_t mask_dilation_radius(uint32_t width, uint32_t height);
// round(min side × 0.015); below 6 it is 5.
uint32_t feather_length(uint32_t width, uint32_t height);
// R / (R + 2) + 0.5 within 0.75..0.98.
float edge_alpha_floor(uint32_t feather);

}  // namespace engine
