#include "models/registry/model_lifecycle.h"

#include "models/onnx_ep_policy.h"
#include "models/registry/engine_hooks.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_ids.h"
#include "models/registry/model_registry_log.h"
#include "models/registry/model_sources.h"
#include "models/registry/session_slots.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// One map after the other; never two registry locks at once.
void forget_model(std::string_view model_id) {
  remove_loaded_model(model_id);
  remove_session_slot(model_id);
  remove_model_source(model_id);
}

}  // namespace

SessionSlot register_generic_model(std::string_view model_id, const std::string& resolved_path,
                                   const std::string& relative_path, ModelSession session) {
  SessionSlot slot = put_session_slot(model_id, std::move(session));
  set_model_source(model_id, PlainFileSource{resolved_path, relative_path});
  register_loaded_model(model_id, LoadedModel::of<ModelKind::generic>(slot));
  return slot;
}

void release_text_recognition() {
  if (const auto hooks = text_recognition_hooks(); hooks.release) hooks.release();
  remove_loaded_model("ocr");
  remove_loaded_model("ocr_fast");
  constexpr std::string_view kOcr[] = {"ocr"};
  clear_ep_pins(kOcr);
}

void release_deferred_model_by_id(std::string_view model_id) {
  if (!is_deferred_model_id(model_id)) return;
  if (model_id == "ocr") {
    release_text_recognition();
  } else {
    forget_model(model_id);
    clear_ep_pins({&model_id, 1});
  }
  log_info(kModelRegistryLogModule, "已释放延后模型: {}", model_id);
}

void drop_super_resolution_entries() {
  remove_model_source("super_resolution");
  remove_session_slot("super_resolution");
}

void release_feature_model(std::string_view model_id) {
  if (!is_feature_model_id(model_id)) return;
  remove_loaded_model(model_id);
  if (model_id == "super_resolution") {
    drop_super_resolution_entries();
  } else {
    remove_session_slot(model_id);
    remove_model_source(model_id);
  }
  log_info(kModelRegistryLogModule, "已释放可选模型: {}", model_id);
}

void clear_basic_and_deferred_models() {
  for (std::string_view id : kBasicModelIds) forget_model(id);
  for (std::string_view id : kDeferredModelIds) {
    if (id == "ocr") {
      release_text_recognition();
    } else {
      forget_model(id);
    }
  }
  clear_ep_pins(kBasicModelIds);
  clear_ep_pins(kDeferredModelIds);
  log_info(kModelRegistryLogModule, "[onnx] 已清空基础与延后模型注册表");
}

}  // namespace engine
