// Painting a cropped photo through a slot's mask, under what covers the slot, onto the collage.
#pragma once

#include <cstdint>

#include "image/decoded_image.h"

namespace engine {

// The mask alpha raised by the factor 1.08 (rounded, at most 255), so that alpha 236 and above covers fully:
// slot edges anti-aliased in the template do not leave a seam of background inside the slot.
uint8_t mask_coverage(uint8_t mask_alpha);

// For each pixel (x, y) of both the crop and the mask, the output pixel (paste_x + x, paste_y + y) when it
// lies inside the output: coverage a = photo alpha × mask_coverage / 255 (integer), colours
// (photo × a + out × (255 − a)) / 255 (integer), output alpha 255. Pixels with coverage 0 are left alone.
// The cover, when there is one, is painted over the photo pixel at the mask's pixel first ("over" with its
// alpha), so that the template's layers above the slot stay over the photo. All images are 8-bit RGBA.
void paint_through_mask(DecodedImage& output, const DecodedImage& crop, const DecodedImage& mask,
                        const DecodedImage* cover, int64_t paste_x, int64_t paste_y);

}  // namespace engine
