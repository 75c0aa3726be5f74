/*
 * Ties loading and releasing of text recognition to the model registry. load_ocr installs the
 * hooks, builds the lanes unless the server list exists, then releases cached memory. The rebuild
 * hook runs the same build from the stored configuration, so after release_ocr_engine has cleared
 * that, it fails with kOcrNotLoaded.
 */
#include "text_recognition/ocr_functions.h"

#include "models/registry/engine_hooks.h"
#include "models/registry/model_registry_log.h"
#include "models/registry/model_sources.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"
#include "runtime/unicode_whitespace.h"
#include "text_recognition/ocr_config.h"
#include "text_recognition/ocr_lanes.h"
#include "text_recognition/ocr_pipeline_build.h"

namespace engine {
namespace {

// Works on a copy, so the configuration's lock is free again when build_ocr_pipeline stores it at
// the end.
std::expected<void, EngineError> rebuild_ocr_on_cpu() {
  auto config = ocr_model_bytes();
  if (!config) return std::unexpected(std::move(config.error()));
  return build_ocr_pipeline(*config);
}

// A key of nothing but whitespace becomes empty, which the bundle lookups treat as no key, so the
// model's file is used.
std::string trimmed(const std::string& key) { return std::string(trim_unicode_whitespace(key)); }

}  // namespace

void install_ocr_registry_hooks() {
  install_text_recognition_hooks(TextRecognitionHooks{.release = release_ocr_engine, .rebuild_on_cpu = rebuild_ocr_on_cpu});
}

void release_ocr_engine() {
  clear_ocr_lanes();
  clear_ocr_lite_config();
  remove_model_source("ocr");
}

std::expected<void, EngineError> load_ocr(std::string detector_server_path, std::string detector_mobile_path,
                                          std::string classifier_path, std::string recognizer_server_path,
                                          std::string recognizer_mobile_path, std::string detector_server_key,
                                          std::string detector_mobile_key, std::string classifier_key,
                                          std::string recognizer_server_key, std::string recognizer_mobile_key) {
  install_ocr_registry_hooks();
  // The server list stands for both, as build_ocr_pipeline installs them in one call after both
  // lanes are built.
  if (ocr_server_lanes_present()) {
    log_info(kModelRegistryLogModule, "OCR 已加载，跳过");
  } else {
    const OcrLiteConfig config{
        .detector_server = {std::move(detector_server_path), trimmed(detector_server_key)},
        .detector_mobile = {std::move(detector_mobile_path), trimmed(detector_mobile_key)},
        .classifier = {std::move(classifier_path), trimmed(classifier_key)},
        .recognizer_server = {std::move(recognizer_server_path), trimmed(recognizer_server_key)},
        .recognizer_mobile = {std::move(recognizer_mobile_path), trimmed(recognizer_mobile_key)},
    };
    if (auto built = build_ocr_pipeline(config); !built) return built;
  }
  // Reached after a skip as well as after a build, but not after a failed build.
  release_cached_memory();
  return {};
}

}  // namespace engine
