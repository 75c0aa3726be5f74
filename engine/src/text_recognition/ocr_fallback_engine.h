// The fall-back text-recognition engine: a complete pipeline (detector, direction classifier, recogniser)
// behind one lock, loaded on demand when a lane has no engines and registered as "ocr" or "ocr_fast".
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "runtime/engine_error.h"
#include "runtime/poisonable.h"
#include "text_recognition/ocr_config.h"
#include "text_recognition/text_detector.h"
#include "text_recognition/text_recognizer.h"

namespace engine {

struct OcrPipeline {
  TextDetector detector;
  ModelSession classifier;  // loaded with the others; no path runs it, every block reports angle 0
  TextRecognizer recognizer;
};

class OcrFallbackEngine {
 public:
  explicit OcrFallbackEngine(OcrPipeline pipeline) : pipeline_(std::move(pipeline)) {}

  // Held for a whole detection and recognition run. A poisoned lock is taken over after an error line.
  Poisonable<OcrPipeline>::Guard lock();

 private:
  Poisonable<OcrPipeline> pipeline_;
};

// From the bundle when it holds all three models, else all three from their files. Errors: "OCR 检测模型不存在:
// {}", "OCR 分类模型不存在: {}", "OCR 识别模型不存在: {}", "OCR init_models_from_memory: {}", "OCR init_models: {}".
std::expected<OcrPipeline, std::string> load_ocr_engine(const OcrModelFile& detector, const OcrModelFile& classifier,
                                                        const OcrModelFile& recognizer);

// The engine of "ocr_fast" (fast) or "ocr", loaded from the stored configuration and registered on first
// use. Errors: "OCR 未加载", the load texts, "OCR 回退加载失败".
std::expected<std::shared_ptr<OcrFallbackEngine>, EngineError> get_ocr_fallback_engine(bool fast);

}  // namespace engine
