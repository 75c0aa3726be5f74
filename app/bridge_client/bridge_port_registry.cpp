/*
 * Routes posted messages to the threads that opened the ports. Opening a port records its number
 * with a weak reference and the opening thread's inbox; a post looks the number up and queues an
 * event there, which that thread's event loop later delivers. One mutex guards the routes, inboxes
 * and port counter, and is not held while readers resume.
 */
#include "bridge_client/bridge_port_registry.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

#include "bridge_client/bridge_message_event.h"
#include "bridge_client/bridge_port_inbox.h"

BridgePortRegistry& BridgePortRegistry::instance() {
  static BridgePortRegistry registry;
  return registry;
}

BridgePortRegistry::BridgePortRegistry()
    : _messageEventType(static_cast<QEvent::Type>(QEvent::registerEventType())) {}

// Defined here, where BridgePortInbox is complete, because destroying the inbox map needs its
// destructor.
BridgePortRegistry::~BridgePortRegistry() = default;

std::shared_ptr<BridgeReceivePort> BridgePortRegistry::open(BridgeReceivePort::Mode mode) {
  std::lock_guard lock(_mutex);
  const int64_t port = _nextPort++;
  auto receiver = std::make_shared<BridgeReceivePort>(port, mode, *this);
  _routes.emplace(port, Route{receiver, inboxOfCurrentThread(), mode == BridgeReceivePort::Mode::oneShot});
  return receiver;
}

// Call with _mutex held. The inbox is created on the calling thread, which ties its events to that
// thread's loop.
BridgePortInbox* BridgePortRegistry::inboxOfCurrentThread() {
  auto& inbox = _inboxes[QThread::currentThread()];
  if (!inbox) inbox = std::make_unique<BridgePortInbox>(_messageEventType);
  return inbox.get();
}

bool BridgePortRegistry::post(int64_t port, uint8_t* bytes, intptr_t length, engine_release_fn release) {
  return instance().route(port, bytes, length, release);
}

bool BridgePortRegistry::route(int64_t port, uint8_t* bytes, intptr_t length, engine_release_fn release) {
  std::shared_ptr<BridgeReceivePort> receiver;
  BridgePortInbox* inbox = nullptr;
  {
    std::lock_guard lock(_mutex);
    auto found = _routes.find(port);
    // No BridgeMessage exists yet, so the bytes stay the caller's.
    if (found == _routes.end()) return false;
    receiver = found->second.receiver.lock();
    inbox = found->second.inbox;
    // A one-shot port takes one message: later posts are refused from here on.
    if (!receiver || found->second.oneShot) _routes.erase(found);
    if (!receiver) return false;
  }
  // The event takes the last reference held here, so the port is never destroyed on an engine thread.
  auto event = std::make_unique<BridgeMessageEvent>(_messageEventType, std::move(receiver),
                                                    BridgeMessage(bytes, length, release));
  // Qt's queue owns the event from here and deletes it after delivery.
  QCoreApplication::postEvent(inbox, event.release());
  return true;
}

// Goes by routes, so a one-shot port whose message is already queued is not listed.
std::vector<std::shared_ptr<BridgeReceivePort>> BridgePortRegistry::openPortsOf(QThread* thread) const {
  std::vector<std::shared_ptr<BridgeReceivePort>> open;
  std::lock_guard lock(_mutex);
  const auto inbox = _inboxes.find(thread);
  if (inbox == _inboxes.end()) return open;
  for (const auto& [port, route] : _routes) {
    if (route.inbox != inbox->second.get()) continue;
    if (auto receiver = route.receiver.lock()) open.push_back(std::move(receiver));
  }
  return open;
}

int BridgePortRegistry::cancelPortsOfCurrentThread() {
  // These references keep each port alive even if a reader resumed earlier in the loop drops it.
  const auto open = openPortsOf(QThread::currentThread());
  // Outside the lock: a cancel unregisters its port, and the reader it wakes may open others.
  for (const auto& receiver : open) receiver->cancel();
  return static_cast<int>(open.size());
}

int BridgePortRegistry::openPortsOfCurrentThread() const {
  return static_cast<int>(openPortsOf(QThread::currentThread()).size());
}

void BridgePortRegistry::unregister(int64_t port) {
  std::lock_guard lock(_mutex);
  // Erasing an absent number does nothing: a one-shot port may close after its route is gone.
  _routes.erase(port);
}

bool BridgePortRegistry::isRegistered(int64_t port) const {
  std::lock_guard lock(_mutex);
  return _routes.contains(port);
}
