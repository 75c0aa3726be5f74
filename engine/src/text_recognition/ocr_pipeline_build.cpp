/*
 * Builds a server lane and a mobile lane and publishes them only when both are complete.
 * build_ocr_lane opens the detector and then the recognisers through open_network, and each
 * finished network raises a shared count that goes to the log. The helpers return plain texts, and
 * build_ocr_pipeline turns the first failure into a coded error. Until then only local objects
 * change, so a failed build leaves earlier lanes and configuration in place.
 */
#include "text_recognition/ocr_pipeline_build.h"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "models/bundle/embedded_models.h"
#include "models/registry/model_registry_log.h"
#include "models/registry/model_sources.h"
#include "runtime/ai_engine_error.h"
#include "runtime/logging.h"
#include "text_recognition/ocr_lanes.h"
#include "text_recognition/ocr_session_builder.h"

namespace engine {
namespace {

constexpr std::string_view kLaneModule = "vexilo_ai_native::common::ocr_det_rec_split";
constexpr int kRecognizersPerLane = 2;
constexpr int kLanesPerList = 1;

std::optional<std::vector<uint8_t>> bundle_entry(const std::string& key) {
  if (key.empty()) return std::nullopt;
  return read_bundle_entry(key);
}

// The texts of one network kind: where it is missing, and how each way of building it failed.
struct NetworkTexts {
  // Each text has one placeholder: the model path here, the session's error in the other two. They
  // are chosen at run time and passed through fmt::runtime, so the compiler does not check them.
  const char* missing;
  const char* from_memory;
  const char* from_file;
};
constexpr NetworkTexts kDetectorTexts{"OCR 检测模型不存在: {}", "OCR det init_models_from_memory: {}",
                                      "OCR det init_models: {}"};
constexpr NetworkTexts kRecognizerTexts{"OCR 识别模型不存在: {}", "OCR rec init_models_from_memory: {}",
                                        "OCR rec init_models: {}"};

// The source is chosen per network, unlike in load_ocr_engine, so a lane may have its detector
// from the bundle and its recognisers from a file. A bundle entry that fails to build is an error
// and does not lead to the file.
std::expected<ModelSession, std::string> open_network(const OcrModelFile& model, const NetworkTexts& texts) {
  if (const auto bytes = bundle_entry(model.key)) {
    auto session = ocr_session_from_bytes(*bytes);
    if (!session) return std::unexpected(fmt::format(fmt::runtime(texts.from_memory), session.error()));
    return session;
  }
  if (!ocr_model_file_readable(model.path)) return std::unexpected(fmt::format(fmt::runtime(texts.missing), model.path));
  auto session = ocr_session_from_file(model.path);
  if (!session) return std::unexpected(fmt::format(fmt::runtime(texts.from_file), session.error()));
  return session;
}

void count_session(OcrBuildProgress& progress, const std::string& label) {
  // fetch_add returns the count before the addition; the 1 added makes the first session log as 1
  // of 6.
  const uint64_t done = progress.done.fetch_add(1, std::memory_order_relaxed) + 1;
  log_info(kLaneModule, "[OCR] 加载 {}/{}: {}", done, progress.total, label);
}

std::expected<std::shared_ptr<GuardedRecognizer>, std::string> open_recognizer(const OcrModelFile& model) {
  auto session = open_network(model, kRecognizerTexts);
  if (!session) return std::unexpected(std::move(session.error()));
  auto recognizer = TextRecognizer::from_session(std::move(*session));
  if (!recognizer) return std::unexpected(fmt::format("OCR rec init_models: {}", recognizer.error()));
  return std::make_shared<GuardedRecognizer>(std::move(*recognizer));
}

}  // namespace

std::expected<std::shared_ptr<OcrSplitEngine>, std::string> build_ocr_lane(const OcrModelFile& detector,
                                                                           const OcrModelFile& recognizer,
                                                                           OcrBuildProgress& progress,
                                                                           const std::string& label) {
  auto detector_session = open_network(detector, kDetectorTexts);
  if (!detector_session) return std::unexpected(std::move(detector_session.error()));
  auto engine = std::make_shared<OcrSplitEngine>(ocr_engine_from_sessions(TextDetector{}, std::move(*detector_session)));
  count_session(progress, fmt::format("{} det", label));
  // The model is opened anew in each turn, so the recognisers of a lane share no session. A
  // failure in a later turn drops the whole lane with what it has opened.
  for (int i = 1; i <= kRecognizersPerLane; ++i) {
    auto network = open_recognizer(recognizer);
    if (!network) return std::unexpected(std::move(network.error()));
    engine->recognizers.push_back(std::move(*network));
    count_session(progress, fmt::format("{} rec {}/{}", label, i, kRecognizersPerLane));
  }
  return engine;
}

std::expected<void, EngineError> build_ocr_pipeline(const OcrLiteConfig& config) {
  log_info(kModelRegistryLogModule, "[OCR] Linux：det/rec 会话使用 CPU");
  // Two lists × 1 lane × (1 detector + 2 recognisers) = 6 sessions. This must match the number of
  // count_session calls, or the logged progress ends short of its total or beyond it.
  constexpr int kSessions = 2 * kLanesPerList * (1 + kRecognizersPerLane);
  log_info(kModelRegistryLogModule, "[OCR] 开始加载 det/rec 管线：{} server lane + {} mobile lane，每 lane {} rec，共 {} 个会话",
           kLanesPerList, kLanesPerList, kRecognizersPerLane, kSessions);
  OcrBuildProgress progress;
  progress.total = kSessions;
  const auto fail = [](const std::string& text) {
    return std::unexpected(format_model_load_error("ocr", text, false, "CPU"));
  };
  auto server = build_ocr_lane(config.detector_server, config.recognizer_server, progress,
                               fmt::format("server lane {}", 1));
  if (!server) return fail(server.error());
  auto mobile = build_ocr_lane(config.detector_mobile, config.recognizer_mobile, progress,
                               fmt::format("mobile lane {}", 1));
  if (!mobile) return fail(mobile.error());

  // Stored before the lanes are installed, so whoever sees the new lanes also finds their
  // configuration, and a photo that still finds no lanes can load the fall-back from it.
  store_ocr_lite_config(config);
  set_model_source("ocr", TextRecognitionSource{});
  install_ocr_lanes(OcrEnginePool{std::move(*server)}, OcrEnginePool{std::move(*mobile)});
  log_info(kModelRegistryLogModule, "[OCR] det/rec 管线加载完成");
  return {};
}

}  // namespace engine
