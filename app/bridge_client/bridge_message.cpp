/*
 * Moves a message's bytes, length and release callback as a set, leaving the source empty so that
 * one object releases them.
 */
#include "bridge_client/bridge_message.h"

#include <utility>

BridgeMessage::BridgeMessage(BridgeMessage&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)),
      _length(std::exchange(other._length, 0)),
      _release(std::exchange(other._release, nullptr)) {}

BridgeMessage& BridgeMessage::operator=(BridgeMessage&& other) noexcept {
  if (this != &other) {
    release();
    _bytes = std::exchange(other._bytes, nullptr);
    _length = std::exchange(other._length, 0);
    _release = std::exchange(other._release, nullptr);
  }
  return *this;
}

void BridgeMessage::release() noexcept {
  // The callback is cleared as it is called, so a second release does nothing.
  if (_release != nullptr) std::exchange(_release, nullptr)(_bytes, _length);
  _bytes = nullptr;
  _length = 0;
}
