// The loaded-model map: model id to the entry that feature code looks up before every inference.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "models/registry/model_records.h"

namespace engine {

// A new reference to the id's entry, or nothing. Allocates nothing.
std::optional<LoadedModel> get_loaded_model(std::string_view model_id);

// The record of the id when it is loaded as kind K; nullptr when it is not loaded or of another kind.
template <ModelKind K>
std::shared_ptr<KindRecordT<K>> get_loaded_model_as(std::string_view model_id) {
  const auto entry = get_loaded_model(model_id);
  return entry ? entry->as<K>() : nullptr;
}

// Inserts, or replaces the id's entry; the replaced record goes once its last holder lets go.
void register_loaded_model(std::string_view model_id, LoadedModel model);
void remove_loaded_model(std::string_view model_id);

// The slot of portrait_generator when it is loaded as a generic model.
SessionSlot portrait_generator_session();

}  // namespace engine
