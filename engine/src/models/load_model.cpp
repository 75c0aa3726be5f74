#include "models/load_model.h"

#include <filesystem>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "models/bundle/embedded_models.h"
#include "models/embedded_tokenizer.h"
#include "models/model_catalog.h"
#include "models/model_source_session.h"
#include "models/models_log.h"
#include "models/onnx_ep_policy.h"
#include "models/registry/engine_hooks.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_lifecycle.h"
#include "models/registry/model_sources.h"
#include "models/registry/session_slots.h"
#include "models/sr_scale_key.h"
#include "runtime/ai_engine_error.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"
#include "runtime/unicode_whitespace.h"

namespace engine {
namespace {

using Loaded = std::expected<void, EngineError>;
using Bytes = std::optional<std::vector<uint8_t>>;

struct LoadRequest {
  const std::string& model_id;
  const std::string& model_path;
  const std::string& relative_path;
  const Bytes& bytes;  // the bundle entry of the relative path
};

Loaded plain_load_error(std::string message) { return std::unexpected(EngineError{std::move(message), {}}); }

void log_skip(const std::string& model_id, const std::string& model_path) {
  log_info(kModelsLogModule, "模型 {} 已加载，跳过: {}", model_id, model_path);
}

// Whether the load is already done; a super_resolution model from other paths is dropped to be replaced.
bool already_loaded(const std::string& model_id, const std::string& model_path, const std::string& relative_path) {
  if (!get_loaded_model(model_id)) return false;
  if (model_id != "super_resolution") return true;
  const auto source = find_model_source(model_id);
  if (source && *source == ModelSource(SuperResolutionSource{model_path, relative_path})) return true;
  remove_loaded_model(model_id);
  drop_super_resolution_entries();
  return false;
}

bool path_exists_on_disk(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status);
}

Loaded load_plain(const LoadRequest& request, const CatalogEntry& entry) {
  log_info(kModelsLogModule, "{}{}", entry.load_message, request.model_path);
  auto session = open_model_session(request.model_id, request.model_path, request.bytes);
  if (!session) return std::unexpected(std::move(session.error()));
  SessionSlot slot = put_session_slot(request.model_id, std::move(*session));
  set_model_source(request.model_id, PlainFileSource{request.model_path, request.relative_path});
  register_loaded_model(request.model_id, entry.make_record(std::move(slot)));
  return {};
}

Loaded load_super_resolution(const LoadRequest& request, const CatalogEntry& entry) {
  log_info(kModelsLogModule, "{}{}", entry.load_message, request.model_path);
  auto session = open_model_session(request.model_id, request.model_path, request.bytes);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto is_x4 = sr_scale_from_relative_key(request.relative_path);
  if (!is_x4) return plain_load_error(is_x4.error());
  SessionSlot slot = put_session_slot(request.model_id, std::move(*session));
  set_model_source(request.model_id, SuperResolutionSource{request.model_path, request.relative_path});
  register_loaded_model(request.model_id, LoadedModel::of<ModelKind::super_resolution>(std::make_shared<SuperResolutionModel>(
                                              std::move(slot), static_cast<uint8_t>(*is_x4 ? 1 : 0))));
  return {};
}

// The folder of the model path; nothing for an empty path or a file-system root.
std::optional<std::filesystem::path> parent_folder(const std::string& model_path) {
  const std::filesystem::path path(model_path);
  if (model_path.empty() || path == path.root_path()) return std::nullopt;
  return path.parent_path();
}

std::shared_ptr<LivePortraitLandmark> load_live_portrait_landmark(const std::string& folder) {
  const bool present = embedded_model_exists(std::string("live_portrait/") + std::string(kLivePortraitLandmarkFile)) ||
                       path_exists_on_disk((std::filesystem::path(folder) / kLivePortraitLandmarkFile).string());
  if (present) {
    if (auto session = load_live_portrait_part(folder, kLivePortraitLandmarkFile)) {
      log_info(kModelsLogModule, "加载 live_portrait landmark.onnx");
      return std::make_shared<LivePortraitLandmark>(make_session_slot(std::move(*session)));
    }
  }
  log_info(kModelsLogModule, "未找到 live_portrait/landmark.onnx，智能替换裁切使用 2d106 点（可放入模型目录）");
  return nullptr;
}

Loaded load_live_portrait(const LoadRequest& request) {
  const auto folder_path = parent_folder(request.model_path);
  if (!folder_path) return plain_load_error("live_portrait 路径无父目录");
  const std::string folder = folder_path->string();
  std::vector<ModelSession> parts;
  parts.reserve(kLivePortraitPartFiles.size());
  for (std::string_view file : kLivePortraitPartFiles) {
    auto session = load_live_portrait_part(folder, file);
    if (!session) return std::unexpected(std::move(session.error()));
    parts.push_back(std::move(*session));
  }
  auto landmark = load_live_portrait_landmark(folder);
  set_model_source(request.model_id, LivePortraitSource{folder});
  auto model = std::make_shared<LivePortraitModel>();
  for (size_t i = 0; i < parts.size(); ++i) model->parts[i] = make_session_slot(std::move(parts[i]));
  model->landmark = std::move(landmark);
  register_loaded_model(request.model_id, LoadedModel::of<ModelKind::live_portrait>(std::move(model)));
  return {};
}

// tokenizer.json beside the model file, else the bundle's copy written to the temporary folder.
std::expected<std::string, EngineError> chinese_ner_tokenizer_path(const LoadRequest& request) {
  if (const auto folder = parent_folder(request.model_path)) {
    const auto beside = *folder / kTokenizerFileName;
    if (std::filesystem::exists(beside)) return beside.string();
  }
  if (request.bytes) {
    if (const auto tokenizer = bundle_model_bytes(kChineseNerTokenizerPath)) return write_embedded_tokenizer(*tokenizer);
  }
  return std::unexpected(EngineError{"中文 NER tokenizer 不存在", {}});
}

Loaded load_chinese_ner(const LoadRequest& request, const CatalogEntry& entry, const ChineseNerBuilder& build_record) {
  log_info(kModelsLogModule, "{}{}", entry.load_message, request.model_path);
  const auto tokenizer_path = chinese_ner_tokenizer_path(request);
  if (!tokenizer_path) return std::unexpected(tokenizer_path.error());
  auto session = open_model_session(request.model_id, request.model_path, request.bytes);
  if (!session) return std::unexpected(std::move(session.error()));
  SessionSlot slot = put_session_slot(request.model_id, std::move(*session));
  set_model_source(request.model_id, ChineseNerSource{request.model_path, request.relative_path, *tokenizer_path});
  auto record = build_record(std::move(slot), *tokenizer_path);
  if (!record) return std::unexpected(std::move(record.error()));
  register_loaded_model(request.model_id, LoadedModel::of<ModelKind::chinese_ner>(std::move(*record)));
  return {};
}

Loaded unsupported(const std::string& model_id) { return plain_load_error(fmt::format("不支持的模型 id: {}", model_id)); }

}  // namespace

std::expected<void, EngineError> load_model_by_id(const std::string& model_id, const std::string& model_path,
                                                  const std::string& relative_path) {
  if (already_loaded(model_id, model_path, relative_path)) {
    log_skip(model_id, model_path);
    return {};
  }
  const Bytes bytes = bundle_model_bytes(relative_path);
  if (!bytes && !path_exists_on_disk(model_path)) {
    return std::unexpected(model_load_error_from_text(model_id, fmt::format("模型文件不存在: {}", model_path), false));
  }
  const auto entry = find_catalog_entry(model_id);
  if (!entry) return unsupported(model_id);
  const LoadRequest request{model_id, model_path, relative_path, bytes};
  switch (entry->route) {
    case LoadRoute::plain: return load_plain(request, *entry);
    case LoadRoute::super_resolution: return load_super_resolution(request, *entry);
    case LoadRoute::live_portrait: return load_live_portrait(request);
    case LoadRoute::chinese_ner:
      // The recogniser's engine plugs in from its own module; without it the id cannot be served.
      if (const auto build_record = chinese_ner_builder()) return load_chinese_ner(request, *entry, build_record);
      return unsupported(model_id);
  }
  return unsupported(model_id);
}

std::expected<void, EngineError> load_model_api(const std::string& model_id, const std::string& model_path,
                                                const std::string& relative_path) {
  const std::string id(trim_unicode_whitespace(model_id));
  const std::string relative(trim_unicode_whitespace(relative_path));
  auto loaded = load_model_by_id(id, model_path, relative);
  if (loaded) {
    release_cached_memory();
    return {};
  }
  const std::string text = loaded.error().text();
  if (text.find(kModelLoadFailedCode) != std::string::npos || text.find(kInferenceFailedCode) != std::string::npos) {
    return loaded;
  }
  return std::unexpected(format_model_load_error(id, loaded.error(), false, provider_name(gpu_ep_enabled_for(id))));
}

}  // namespace engine
