// The models that the per-id loader knows: their record kind and load message.
#pragma once

#include <optional>
#include <string_view>

#include "models/registry/model_records.h"

namespace engine {

// How a model is loaded.
enum class LoadRoute { plain, super_resolution, live_portrait, chinese_ner };

struct CatalogEntry {
  std::string_view model_id;
  ModelKind kind;
  LoadRoute route;
  std::string_view load_message;  // logged with the model path appended
  // The record around the model's slot, for the plain route.
  LoadedModel (*make_record)(SessionSlot slot) = nullptr;
};

// The entry of `model_id`, or nothing for an id the loader does not know (such as "ocr").
std::optional<CatalogEntry> find_catalog_entry(std::string_view model_id);

inline constexpr std::string_view kChineseNerModelPath = "chinese_ner/model_quantized.onnx";
inline constexpr std::string_view kChineseNerTokenizerPath = "chinese_ner/tokenizer.json";
inline constexpr std::string_view kTokenizerFileName = "tokenizer.json";

}  // namespace engine
