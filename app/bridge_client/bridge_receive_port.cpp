#include "bridge_client/bridge_receive_port.h"

#include <stdexcept>
#include <utility>

#include "bridge_client/bridge_port_registry.h"

namespace {

// A stream ends with any message that is not an item (item messages start with 0).
bool endsStream(const BridgeMessage& message) {
  const auto bytes = message.bytes();
  return bytes.empty() || bytes.front() != 0;
}

}  // namespace

BridgeReceivePort::~BridgeReceivePort() {
  if (_open) _registry.unregister(_port);
}

void BridgeReceivePort::close() {
  if (!_open) return;
  _open = false;
  _registry.unregister(_port);
}

void BridgeReceivePort::cancel() {
  close();
  _pending.clear();
  wakeReader();
}

void BridgeReceivePort::deliver(BridgeMessage message) {
  if (!_open) return;  // a message that was under way when the port closed
  if (_mode == Mode::oneShot) {
    _open = false;  // the registry dropped the route when it took the message
  } else if (endsStream(message)) {
    close();
  }
  _pending.push_back(std::move(message));
  wakeReader();
}

void BridgeReceivePort::wakeReader() {
  if (_reader) std::exchange(_reader, nullptr).resume();
}

void BridgeReceivePort::MessageAwaiter::await_suspend(std::coroutine_handle<> reader) {
  if (_port._reader) throw std::logic_error("a bridge port has one reader at a time");
  _port._reader = reader;
}

std::optional<BridgeMessage> BridgeReceivePort::MessageAwaiter::await_resume() {
  if (_port._pending.empty()) return std::nullopt;
  BridgeMessage message = std::move(_port._pending.front());
  _port._pending.pop_front();
  return message;
}
