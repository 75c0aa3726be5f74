/*
 * Moves Array2F32 references between app and engine for one message, keeping those given up until
 * commit() clears them.
 */
#include "bridge_client/engine_array2f32_exchange.h"

#include <bridge/bridge_error.h>

#include "bridge_client/engine_array2f32_reference.h"

EngineArray2F32Exchange::~EngineArray2F32Exchange() {
  for (const auto& reference : _given) reference->restore();
}

uint64_t EngineArray2F32Exchange::send(const bridge::Array2F32Handle& handle) {
  auto reference = std::dynamic_pointer_cast<EngineArray2F32Reference>(handle.reference());
  if (!reference) throw bridge::BridgeWriteError("an Array2F32 handle without an engine reference cannot be sent");
  const uint64_t id = reference->giveUp();
  // Recorded only after giveUp() succeeds: a handle written twice throws at the second, and the
  // destructor restores it once.
  _given.push_back(std::move(reference));
  return id;
}

bridge::Array2F32Handle EngineArray2F32Exchange::receive(uint64_t id) {
  return bridge::Array2F32Handle(std::make_shared<EngineArray2F32Reference>(id, _wire));
}
