// SESSION_SLOTS: model id to the session slot of every loaded model except the live-portrait parts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "models/onnx_runtime/session_slot.h"
#include "runtime/poisonable.h"
#include "runtime/string_hash.h"

namespace engine {

using SessionSlotMap = std::unordered_map<std::string, SessionSlot, StringHash, std::equal_to<>>;

Poisonable<SessionSlotMap>::Guard lock_session_slots();

// Wraps `session` in a new slot, enters it (replacing the id's previous slot) and returns it.
SessionSlot put_session_slot(std::string_view model_id, ModelSession session);
// The id's slot, or nullptr.
SessionSlot find_session_slot(std::string_view model_id);
void remove_session_slot(std::string_view model_id);

}  // namespace engine
