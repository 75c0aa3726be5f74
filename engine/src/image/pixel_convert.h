// Conversion of a decoded image between pixel layouts.
//
// Sample rules: 8 → 16 bits multiplies by 257, 16 → 8 bits rounds v / 257, floats are clamped to 0..1
// and scaled (rounded) to integers, integers become v / max as floats. RGB → grey uses the Rec. 709
// luma weights. Alpha is dropped when the target has none and set opaque when the source has none.
#pragma once

#include "image/decoded_image.h"

namespace engine {

DecodedImage convert_layout(const DecodedImage& image, PixelLayout target);

}  // namespace engine
