#include "models/registry/session_rebuild.h"

#include "models/model_source_session.h"
#include "models/onnx_ep_policy.h"
#include "models/registry/engine_hooks.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_registry_log.h"
#include "models/registry/model_sources.h"
#include "models/registry/session_slots.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

using Rebuilt = std::expected<void, EngineError>;

Rebuilt plain_error(std::string message) { return std::unexpected(EngineError{std::move(message), {}}); }

Rebuilt rebuild(std::string_view model_id, std::string_view ep, const PlainFileSource& source) {
  auto session = open_model_session(model_id, source.file_path, source.relative_path);
  if (!session) return std::unexpected(std::move(session.error()));
  const SessionSlot slot = find_session_slot(model_id);
  if (!slot) return std::unexpected(shared_errors::model_session_slot_missing(model_id));
  replace_session(*slot, std::move(*session));
  log_info(kModelRegistryLogModule, "[onnx] {} 已重建 {} 会话", model_id, ep);
  return {};
}

Rebuilt rebuild(std::string_view model_id, std::string_view ep, const SuperResolutionSource& source) {
  auto session = open_model_session(model_id, source.file_path, source.relative_path);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
  if (!model) return plain_error("super_resolution 未加载");
  replace_session(*model->slot, std::move(*session));
  log_info(kModelRegistryLogModule, "[onnx] super_resolution 已重建 {} 会话", ep);
  return {};
}

Rebuilt rebuild(std::string_view model_id, std::string_view ep, const ChineseNerSource& source) {
  auto session = open_model_session(model_id, source.model_path, source.relative_path);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto model = get_loaded_model_as<ModelKind::chinese_ner>("chinese_ner");
  if (!model) return plain_error("chinese_ner 未加载");
  replace_session(*model->session_slot(), std::move(*session));
  log_info(kModelRegistryLogModule, "[onnx] chinese_ner 已重建 {} 会话", ep);
  return {};
}

Rebuilt rebuild_part(const std::string& folder, std::string_view file_name, const SessionSlot& slot) {
  auto session = load_live_portrait_part(folder, file_name);
  if (!session) return std::unexpected(std::move(session.error()));
  replace_session(*slot, std::move(*session));
  return {};
}

Rebuilt rebuild(std::string_view, std::string_view, const LivePortraitSource& source) {
  const auto model = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
  if (!model) return plain_error("live_portrait 未加载");
  // A failure leaves the parts replaced so far on the CPU.
  for (size_t i = 0; i < kLivePortraitPartFiles.size(); ++i) {
    if (auto rebuilt = rebuild_part(source.folder, kLivePortraitPartFiles[i], model->parts[i]); !rebuilt) return rebuilt;
  }
  if (model->landmark) {
    if (auto rebuilt = rebuild_part(source.folder, kLivePortraitLandmarkFile, model->landmark->slot); !rebuilt) {
      return rebuilt;
    }
  }
  log_info(kModelRegistryLogModule, "[onnx] live_portrait 已重建 CPU 会话");
  return {};
}

Rebuilt rebuild(std::string_view, std::string_view, const TextRecognitionSource&) {
  const auto hooks = text_recognition_hooks();
  if (!hooks.rebuild_on_cpu) return plain_error("OCR 未加载");
  return hooks.rebuild_on_cpu();
}

}  // namespace

std::expected<void, EngineError> rebuild_session_on_cpu(std::string_view model_id) {
  const std::string_view ep = provider_name(gpu_ep_enabled_for(model_id));
  const auto source = find_model_source(model_id);
  if (!source) return std::unexpected(shared_errors::model_source_unrecorded(model_id));
  return std::visit([&](const auto& recorded) { return rebuild(model_id, ep, recorded); }, *source);
}

}  // namespace engine
