// The process-wide table of receive ports: the engine posts to a port number from any of its threads, and
// the registry hands the message to the event loop of the thread that owns that port.
#pragma once

#include <QEvent>
#include <bridge/engine_exports.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "app_export.h"
#include "bridge_client/bridge_receive_port.h"

class BridgePortInbox;
class QThread;

class APP_EXPORT BridgePortRegistry {
 public:
  static BridgePortRegistry& instance();

  // Opens a port owned by the calling thread, whose event loop will receive its messages.
  std::shared_ptr<BridgeReceivePort> open(BridgeReceivePort::Mode mode);

  // The engine's post function (engine_post_fn), safe to call from any thread. Returns false, leaving the
  // bytes to the caller, when the port is not (or no longer) registered; otherwise the receiver owns the
  // bytes and releases them exactly once.
  static bool post(int64_t port, uint8_t* bytes, intptr_t length, engine_release_fn release);

  // Cancels every open port the calling thread opened, as when no answer will come any more: each waiting
  // reader gets the end at once. Returns how many were open.
  int cancelPortsOfCurrentThread();
  // How many ports the calling thread opened are open.
  int openPortsOfCurrentThread() const;

  void unregister(int64_t port);
  bool isRegistered(int64_t port) const;

 private:
  BridgePortRegistry();
  ~BridgePortRegistry();

  struct Route {
    std::weak_ptr<BridgeReceivePort> receiver;
    BridgePortInbox* inbox;
    bool oneShot;
  };
  bool route(int64_t port, uint8_t* bytes, intptr_t length, engine_release_fn release);
  BridgePortInbox* inboxOfCurrentThread();
  std::vector<std::shared_ptr<BridgeReceivePort>> openPortsOf(QThread* thread) const;

  const QEvent::Type _messageEventType;
  mutable std::mutex _mutex;
  std::unordered_map<int64_t, Route> _routes;
  // Inboxes live as long as the registry, so a route's inbox pointer never dangles.
  std::unordered_map<QThread*, std::unique_ptr<BridgePortInbox>> _inboxes;
  int64_t _nextPort = 1;
};
