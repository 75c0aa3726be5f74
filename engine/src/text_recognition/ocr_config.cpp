/*
 * Keeps one process-wide optional configuration behind a poisonable lock: build_ocr_pipeline fills
 * it, release_ocr_engine empties it, and the fall-back load and the CPU rebuild read it.
 */
#include "text_recognition/ocr_config.h"

#include <optional>

#include "models/registry/model_registry_log.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"
#include "runtime/poisonable.h"

namespace engine {
namespace {

// OCR_LITE_CONFIG
Poisonable<std::optional<OcrLiteConfig>>& ocr_lite_config() {
  static NoDestructor<Poisonable<std::optional<OcrLiteConfig>>> config;
  return config.get();
}

// A registry lock: a poisoned one is used on after a warning.
Poisonable<std::optional<OcrLiteConfig>>::Guard lock_ocr_lite_config() {
  auto guard = ocr_lite_config().lock();
  if (guard.poisoned()) log_warn(kModelRegistryLogModule, "[onnx] OCR_LITE_CONFIG 锁已中毒，恢复后继续");
  return guard;
}

}  // namespace

// The temporary guard lives to the end of the full expression, so the assignment happens under the
// lock.
void store_ocr_lite_config(OcrLiteConfig config) { *lock_ocr_lite_config() = std::move(config); }

void clear_ocr_lite_config() { lock_ocr_lite_config()->reset(); }

std::expected<OcrLiteConfig, EngineError> ocr_model_bytes() {
  auto config = lock_ocr_lite_config();
  if (!config->has_value()) return std::unexpected(EngineError{kOcrNotLoaded, {}});
  // Guard to optional, then optional to configuration.
  return **config;
}

}  // namespace engine
