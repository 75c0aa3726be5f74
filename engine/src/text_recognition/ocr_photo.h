// Reading the texts of one photo, on a lane engine or on the lane's fall-back pipeline.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The size a photo is read at: above 2800 pixels on its long side it is reduced to 2048 (s = 2048 ÷ long
// side, each side max(1, round(side × s))); otherwise unchanged.
struct OcrPhotoSize {
  uint32_t width;
  uint32_t height;
  bool operator==(const OcrPhotoSize&) const = default;
};
OcrPhotoSize ocr_photo_size(uint32_t width, uint32_t height);

// The photo decoded, upright, in 8-bit RGB at ocr_photo_size; the error of open_image unchanged.
std::expected<Rgb8Image, EngineError> open_photo_for_ocr(const std::string& path);

// The photo's texts by text score. Errors: open_image's, "OCR 未加载", the fall-back load texts,
// "OCR 回退加载失败", "OCR detect: {}".
std::expected<std::vector<std::string>, EngineError> ocr_detect_photo(const std::string& path, bool fast_ocr);

// "OCR detect: {}" around a run's error.
EngineError ocr_detect_error(const EngineError& cause);

}  // namespace engine
