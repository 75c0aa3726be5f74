// One message that the engine posted to a port.
#pragma once

#include <bridge/engine_exports.h>

#include <cstdint>
#include <span>

#include "app_export.h"

// Owns the bytes of a posted message: they stay the engine's and go back through the engine's release
// callback exactly once, when the message is destroyed. Move-only.
class APP_EXPORT BridgeMessage {
 public:
  BridgeMessage() = default;
  BridgeMessage(uint8_t* bytes, intptr_t length, engine_release_fn release) noexcept
      : _bytes(bytes), _length(length), _release(release) {}
  BridgeMessage(BridgeMessage&& other) noexcept;
  BridgeMessage& operator=(BridgeMessage&& other) noexcept;
  BridgeMessage(const BridgeMessage&) = delete;
  BridgeMessage& operator=(const BridgeMessage&) = delete;
  ~BridgeMessage() { release(); }

  std::span<const uint8_t> bytes() const {
    return {_bytes, _length > 0 ? static_cast<size_t>(_length) : size_t{0}};
  }

 private:
  void release() noexcept;

  uint8_t* _bytes = nullptr;
  intptr_t _length = 0;
  engine_release_fn _release = nullptr;
};
