// DB post-processing: from the detector's probability map to text boxes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "text_recognition/db_settings.h"
#include "text_recognition/ocr_types.h"

namespace engine {

// `map` holds scale.dst_width × scale.dst_height probabilities row by row. Boxes come in pixels of the
// source (the padded image), in reading order: top to bottom, left to right within a line.
std::vector<OcrTextBox> boxes_from_probability_map(std::span<const float> map, const OcrScaleParam& scale,
                                                   const DbSettings& settings);

// The binarisation rule: probability × 255, clamped to 0..255 and truncated, above the threshold × 255
// truncated.
bool is_text_pixel(float probability, float binary_threshold);

}  // namespace engine
