#include "models/registry/session_slots.h"

#include <utility>

#include "models/registry/registry_lock.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

Poisonable<SessionSlotMap>& session_slot_map() {
  static NoDestructor<Poisonable<SessionSlotMap>> map;
  return map.get();
}

}  // namespace

Poisonable<SessionSlotMap>::Guard lock_session_slots() { return lock_registry(session_slot_map(), "SESSION_SLOTS"); }

SessionSlot put_session_slot(std::string_view model_id, ModelSession session) {
  SessionSlot slot = make_session_slot(std::move(session));
  SessionSlot replaced;  // released after the lock
  auto slots = lock_session_slots();
  if (auto found = slots->find(model_id); found != slots->end()) {
    replaced = std::exchange(found->second, slot);
  } else {
    slots->emplace(std::string(model_id), slot);
  }
  return slot;
}

SessionSlot find_session_slot(std::string_view model_id) {
  auto slots = lock_session_slots();
  const auto found = slots->find(model_id);
  return found == slots->end() ? nullptr : found->second;
}

void remove_session_slot(std::string_view model_id) {
  SessionSlotMap::node_type removed;  // released after the lock
  auto slots = lock_session_slots();
  if (const auto found = slots->find(model_id); found != slots->end()) removed = slots->extract(found);
}

}  // namespace engine
