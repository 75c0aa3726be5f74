#include "models/registry/loaded_models.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "runtime/no_destructor.h"
#include "runtime/string_hash.h"

namespace engine {
namespace {

// Nothing can fail while this lock is held (map operations only), so it never poisons.
struct LoadedModelMap {
  std::mutex mutex;
  std::unordered_map<std::string, LoadedModel, StringHash, std::equal_to<>> entries;
};

LoadedModelMap& loaded_model_map() {
  static NoDestructor<LoadedModelMap> map;
  return map.get();
}

}  // namespace

std::optional<LoadedModel> get_loaded_model(std::string_view model_id) {
  auto& map = loaded_model_map();
  std::lock_guard lock(map.mutex);
  const auto found = map.entries.find(model_id);
  if (found == map.entries.end()) return std::nullopt;
  return found->second;
}

void register_loaded_model(std::string_view model_id, LoadedModel model) {
  std::optional<LoadedModel> replaced;  // released after the lock
  auto& map = loaded_model_map();
  std::lock_guard lock(map.mutex);
  if (auto found = map.entries.find(model_id); found != map.entries.end()) {
    replaced = std::exchange(found->second, std::move(model));
  } else {
    map.entries.emplace(std::string(model_id), std::move(model));
  }
}

void remove_loaded_model(std::string_view model_id) {
  decltype(LoadedModelMap::entries)::node_type removed;  // released after the lock
  auto& map = loaded_model_map();
  std::lock_guard lock(map.mutex);
  if (const auto found = map.entries.find(model_id); found != map.entries.end()) removed = map.entries.extract(found);
}

SessionSlot portrait_generator_session() { return get_loaded_model_as<ModelKind::generic>("portrait_generator"); }

}  // namespace engine
