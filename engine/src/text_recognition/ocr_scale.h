// The padding and the detector size of one OCR run.
#pragma once

#include <cstdint>

#include "image/rgb8_image.h"
#include "text_recognition/ocr_types.h"

namespace engine {

// White margin around the image, so text at its edges is detected whole.
inline constexpr uint32_t kOcrPadding = 50;

// For a w × h image: padded (w + 100) × (h + 100); the detector's long side is min(max(w, h), 1024) + 100
// scaled, each side rounded down to a multiple of 32, at least 32.
OcrScaleParam ocr_scale_for(uint32_t width, uint32_t height);

// The image on white, kOcrPadding pixels in from the top left.
OcrImage pad_for_ocr(const Rgb8Image& image);

// Where a point of the padded image lies in the image: minus the padding, negatives clamped to 0.
OcrPoint unpad_point(const OcrPoint& point);

}  // namespace engine
