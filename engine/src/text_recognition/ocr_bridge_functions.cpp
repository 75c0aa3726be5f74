#include "text_recognition/ocr_bridge_functions.h"

#include "text_recognition/ocr_batch.h"
#include "text_recognition/ocr_photo.h"

namespace engine {

std::expected<std::vector<std::string>, EngineError> ocr_detect(std::string image_path, bool fast_ocr) {
  return ocr_detect_photo(image_path, fast_ocr);
}

std::expected<std::vector<std::string>, EngineError> ocr_detect_batch(std::vector<std::string> image_paths,
                                                                      bool fast_ocr) {
  return run_ocr_batch(image_paths, fast_ocr, std::nullopt);
}

std::expected<std::vector<std::string>, EngineError> ocr_detect_batch_with_progress(
    std::vector<std::string> image_paths, bool fast_ocr, ProgressSinkOf<bridge::OcrBatchProgress> progress) {
  // `progress` is held until the texts are stored: the app fetches them as soon as the stream closes,
  // which happens when its last holder goes.
  auto texts = run_ocr_batch(image_paths, fast_ocr, progress);
  if (!texts) return texts;
  if (auto stored = store_ocr_batch(last_ocr_detect_batch(), *texts); !stored) return std::unexpected(stored.error());
  return texts;
}

std::expected<std::vector<std::string>, EngineError> get_last_ocr_detect_batch_result() {
  return take_ocr_batch(last_ocr_detect_batch());
}

}  // namespace engine
