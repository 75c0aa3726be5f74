/*
 * Loads a whole recognition pipeline on demand and keeps it in the model registry.
 * get_ocr_fallback_engine asks the registry first and, on a miss, reads the stored configuration,
 * builds a pipeline and registers it. load_ocr_engine settles on one source for the three models,
 * and assemble joins the three sessions. Callers reach the pipeline through the guard of lock(),
 * so runs on one engine follow each other.
 */
#include "text_recognition/ocr_fallback_engine.h"

#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "models/bundle/embedded_models.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_registry_log.h"
#include "runtime/logging.h"
#include "text_recognition/ocr_session_builder.h"

namespace engine {
namespace {

constexpr std::string_view kOcrModule = "vexilo_ai_native::face_cluster::ocr";

using Bytes = std::vector<uint8_t>;

// Takes results instead of sessions, so all three opens have been tried before the first check.
// The error returned is the first in the order detector, classifier, recogniser: if the last two
// failed, the classifier's text is reported.
std::expected<OcrPipeline, std::string> assemble(std::expected<ModelSession, std::string> detector,
                                                 std::expected<ModelSession, std::string> classifier,
                                                 std::expected<ModelSession, std::string> recognizer) {
  if (!detector) return std::unexpected(std::move(detector.error()));
  if (!classifier) return std::unexpected(std::move(classifier.error()));
  if (!recognizer) return std::unexpected(std::move(recognizer.error()));
  auto text_recognizer = TextRecognizer::from_session(std::move(*recognizer));
  if (!text_recognizer) return std::unexpected(std::move(text_recognizer.error()));
  return OcrPipeline{ocr_engine_from_sessions(TextDetector{}, std::move(*detector)), std::move(*classifier),
                     std::move(*text_recognizer)};
}

// All or nothing: one empty key or unreadable entry drops the bytes already read. With the
// detector and classifier in the bundle but no recogniser key, all three models come from their
// files.
std::optional<std::array<Bytes, 3>> all_bundle_entries(const std::array<const OcrModelFile*, 3>& models) {
  std::array<Bytes, 3> entries;
  for (size_t i = 0; i < models.size(); ++i) {
    if (models[i]->key.empty()) return std::nullopt;
    auto bytes = read_bundle_entry(models[i]->key);
    if (!bytes) return std::nullopt;
    entries[i] = std::move(*bytes);
  }
  return entries;
}

}  // namespace

Poisonable<OcrPipeline>::Guard OcrFallbackEngine::lock() {
  auto guard = pipeline_.lock();
  if (guard.poisoned()) log_error(kOcrModule, "互斥锁已中毒，继续恢复: {}", "OcrPipeline");
  return guard;
}

std::expected<OcrPipeline, std::string> load_ocr_engine(const OcrModelFile& detector, const OcrModelFile& classifier,
                                                        const OcrModelFile& recognizer) {
  if (const auto entries = all_bundle_entries({&detector, &classifier, &recognizer})) {
    auto pipeline = assemble(ocr_session_from_bytes((*entries)[0]), ocr_session_from_bytes((*entries)[1]),
                             ocr_session_from_bytes((*entries)[2]));
    // Bundle bytes that do not build end the load here; the files are not tried after them.
    if (!pipeline) return std::unexpected(fmt::format("OCR init_models_from_memory: {}", pipeline.error()));
    return pipeline;
  }
  constexpr std::array<const char*, 3> kMissing{"OCR 检测模型不存在: {}", "OCR 分类模型不存在: {}",
                                                "OCR 识别模型不存在: {}"};
  const std::array<const OcrModelFile*, 3> models{&detector, &classifier, &recognizer};
  // Every path is checked before any session is opened, so a missing recogniser is reported by its
  // path without first loading the detector. kMissing and models must keep the same order.
  for (size_t i = 0; i < models.size(); ++i) {
    if (!ocr_model_file_readable(models[i]->path)) {
      return std::unexpected(fmt::format(fmt::runtime(kMissing[i]), models[i]->path));
    }
  }
  auto pipeline = assemble(ocr_session_from_file(detector.path), ocr_session_from_file(classifier.path),
                           ocr_session_from_file(recognizer.path));
  if (!pipeline) return std::unexpected(fmt::format("OCR init_models: {}", pipeline.error()));
  return pipeline;
}

std::expected<std::shared_ptr<OcrFallbackEngine>, EngineError> get_ocr_fallback_engine(bool fast) {
  const std::string_view id = fast ? "ocr_fast" : "ocr";
  if (auto engine = get_loaded_model_as<ModelKind::ocr_fallback>(id)) return engine;
  auto config = ocr_model_bytes();
  if (!config) return std::unexpected(std::move(config.error()));
  log_info(kOcrModule, "[OCR] 按需加载 OcrPipeline 回退 ({})", id);
  // Both variants use the same classifier; only the detector and the recogniser differ.
  auto pipeline = fast ? load_ocr_engine(config->detector_mobile, config->classifier, config->recognizer_mobile)
                       : load_ocr_engine(config->detector_server, config->classifier, config->recognizer_server);
  if (!pipeline) return std::unexpected(EngineError{std::move(pipeline.error()), {}});
  register_loaded_model(id, LoadedModel::of<ModelKind::ocr_fallback>(
                                std::make_shared<OcrFallbackEngine>(std::move(*pipeline))));
  // The engine is read back from the registry, so the caller gets the registered instance; a miss
  // even now is an error.
  if (auto engine = get_loaded_model_as<ModelKind::ocr_fallback>(id)) return engine;
  return std::unexpected(EngineError{"OCR 回退加载失败", {}});
}

}  // namespace engine
