// Cutting a text box out of an image along its quadrilateral and straightening it.
#pragma once

#include <array>

#include "text_recognition/ocr_types.h"

namespace engine {

// The box warped onto an upright rectangle as wide as its longer horizontal edge and as tall as its longer
// vertical edge (at least 1 × 1); a crop at least 1.5 times taller than wide is turned a quarter
// anticlockwise, so vertical text lies on its side as the recogniser reads it.
OcrImage rotate_crop(const OcrImage& image, const std::array<OcrPoint, 4>& box);

}  // namespace engine
