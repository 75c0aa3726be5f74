/*
 * Holds one label list in a process-wide slot behind a lock. A store replaces an earlier list that
 * was not taken; a take empties the slot, so the next take fails until something is stored again.
 */
#include "scene_split/scene_split_result.h"

#include <optional>

#include "runtime/no_destructor.h"
#include "runtime/poisonable.h"

namespace engine {
namespace {

using SceneSplitSlot = Poisonable<std::optional<std::vector<int32_t>>>;

// SCENE_SPLIT_RESULT
SceneSplitSlot& scene_split_slot() {
  static NoDestructor<SceneSplitSlot> slot;
  return slot.get();
}

EngineError poisoned() { return EngineError{"场景拆分结果锁异常", {}}; }

}  // namespace

std::expected<void, EngineError> store_scene_split_labels(std::vector<int32_t> labels) {
  auto slot = scene_split_slot().lock();
  if (slot.poisoned()) return std::unexpected(poisoned());
  *slot = std::move(labels);
  return {};
}

std::expected<std::vector<int32_t>, EngineError> take_scene_split_labels() {
  auto slot = scene_split_slot().lock();
  if (slot.poisoned()) return std::unexpected(poisoned());
  if (!slot->has_value()) return std::unexpected(EngineError{"无场景拆分结果", {}});
  std::vector<int32_t> labels = std::move(**slot);
  // Moving the vector out leaves the optional engaged, so without this a second take would succeed
  // with a moved-from list.
  slot->reset();
  return labels;
}

}  // namespace engine
