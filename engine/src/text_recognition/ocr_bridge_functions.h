// The text-recognition bridge functions of face clustering: ocrDetect, ocrDetectBatch,
// ocrDetectBatchWithProgress and getLastOcrDetectBatchResult.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bridge/records/progress.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

std::expected<std::vector<std::string>, EngineError> ocr_detect(std::string image_path, bool fast_ocr);
std::expected<std::vector<std::string>, EngineError> ocr_detect_batch(std::vector<std::string> image_paths,
                                                                      bool fast_ocr);
// Also kept in LAST_OCR_DETECT_BATCH.
std::expected<std::vector<std::string>, EngineError> ocr_detect_batch_with_progress(
    std::vector<std::string> image_paths, bool fast_ocr, ProgressSinkOf<bridge::OcrBatchProgress> progress);
std::expected<std::vector<std::string>, EngineError> get_last_ocr_detect_batch_result();

}  // namespace engine
