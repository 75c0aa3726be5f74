#include "models/registry/model_sources.h"

#include <utility>

#include "models/registry/registry_lock.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

Poisonable<ModelSourceMap>& model_source_map() {
  static NoDestructor<Poisonable<ModelSourceMap>> map;
  return map.get();
}

}  // namespace

Poisonable<ModelSourceMap>::Guard lock_model_sources() { return lock_registry(model_source_map(), "MODEL_SOURCES"); }

void set_model_source(std::string_view model_id, ModelSource source) {
  auto sources = lock_model_sources();
  if (auto found = sources->find(model_id); found != sources->end()) {
    found->second = std::move(source);
  } else {
    sources->emplace(std::string(model_id), std::move(source));
  }
}

std::optional<ModelSource> find_model_source(std::string_view model_id) {
  auto sources = lock_model_sources();
  const auto found = sources->find(model_id);
  if (found == sources->end()) return std::nullopt;
  return found->second;
}

std::optional<PlainFileSource> find_plain_file_source(std::string_view model_id) {
  const std::optional<ModelSource> source = find_model_source(model_id);
  const auto* file = source ? std::get_if<PlainFileSource>(&*source) : nullptr;
  if (file == nullptr) return std::nullopt;
  return *file;
}

void remove_model_source(std::string_view model_id) {
  auto sources = lock_model_sources();
  if (const auto found = sources->find(model_id); found != sources->end()) sources->erase(found);
}

}  // namespace engine
