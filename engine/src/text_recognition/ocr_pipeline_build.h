// Building the two lanes of text recognition and installing them.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "runtime/engine_error.h"
#include "text_recognition/ocr_config.h"
#include "text_recognition/ocr_split_engine.h"

namespace engine {

// Sessions built so far out of all sessions of one pipeline build.
struct OcrBuildProgress {
  std::atomic<uint64_t> done{0};
  uint64_t total = 0;
};

// One detector and two recognisers; each model from its bundle entry when the key names one, else from
// its file. Errors are the plain lane texts ("OCR 检测模型不存在: {}", "OCR rec init_models: {}", ...).
std::expected<std::shared_ptr<OcrSplitEngine>, std::string> build_ocr_lane(const OcrModelFile& detector,
                                                                           const OcrModelFile& recognizer,
                                                                           OcrBuildProgress& progress,
                                                                           const std::string& label);

// Builds the server lane, then the mobile lane; on success stores the configuration, records the source of
// "ocr" and installs one lane in each list. A failure installs nothing and is a coded model-load error.
std::expected<void, EngineError> build_ocr_pipeline(const OcrLiteConfig& config);

}  // namespace engine
