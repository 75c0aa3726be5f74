// OCR_LITE_CONFIG: the model files of text recognition as the last successful pipeline build had them.
#pragma once

#include <expected>
#include <string>

#include "runtime/engine_error.h"

namespace engine {

// Each model by its resolved file path and its bundle key (relative model path).
struct OcrModelFile {
  std::string path;
  std::string key;
  bool operator==(const OcrModelFile&) const = default;
};

struct OcrLiteConfig {
  OcrModelFile detector_server;
  OcrModelFile detector_mobile;
  OcrModelFile classifier;
  OcrModelFile recognizer_server;
  OcrModelFile recognizer_mobile;
  bool operator==(const OcrLiteConfig&) const = default;
};

inline constexpr const char* kOcrNotLoaded = "OCR 未加载";

void store_ocr_lite_config(OcrLiteConfig config);
void clear_ocr_lite_config();
// A copy of the stored configuration, or "OCR 未加载".
std::expected<OcrLiteConfig, EngineError> ocr_model_bytes();

}  // namespace engine
