// Input tensors of the text networks: planes in B, G, R order, as the networks were trained.
#pragma once

#include <cstdint>
#include <vector>

#include "text_recognition/ocr_types.h"

namespace engine {

// The detector's input: the image resized to width × height (bilinear), (v/255 − mean)/std per channel.
std::vector<float> detector_input(const OcrImage& image, uint32_t width, uint32_t height);

// The recogniser's input width for a crop: 48 rows, at least 320 columns, wider for long lines.
uint32_t recognizer_input_width(const OcrImage& crop);
inline constexpr uint32_t kRecognizerHeight = 48;

// The recogniser's input: the crop resized to 48 rows keeping its aspect, (v/255 − 0.5)/0.5, padded on
// the right with 0 up to `width` columns.
std::vector<float> recognizer_input(const OcrImage& crop, uint32_t width);

}  // namespace engine
