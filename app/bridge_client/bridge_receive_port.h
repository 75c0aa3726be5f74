// The receiving end of one port: the messages the engine posted to it, in arrival order.
#pragma once

#include <coroutine>
#include <cstdint>
#include <deque>
#include <optional>

#include "app_export.h"
#include "bridge_client/bridge_message.h"

class BridgePortRegistry;

// Lives on the thread that opened it and is only touched there; the registry routes posted messages to it
// through that thread's event loop. A one-shot port closes after its first message (a call's reply); a
// stream port stays open until a message other than an item arrives (the close, an error, a fault) or
// until its listener cancels. Destroying the port closes it.
class APP_EXPORT BridgeReceivePort {
 public:
  enum class Mode { oneShot, stream };

  // Made by BridgePortRegistry::open.
  BridgeReceivePort(int64_t port, Mode mode, BridgePortRegistry& registry) noexcept
      : _port(port), _mode(mode), _registry(registry) {}
  ~BridgeReceivePort();
  BridgeReceivePort(const BridgeReceivePort&) = delete;
  BridgeReceivePort& operator=(const BridgeReceivePort&) = delete;

  int64_t port() const { return _port; }
  Mode mode() const { return _mode; }
  bool isOpen() const { return _open; }

  // Stops receiving: the engine's later posts are refused. Messages already received stay readable.
  void close();
  // Closes the port and drops what it holds; a waiting reader gets the end.
  void cancel();

  // Hands over one posted message; called on the owning thread. Dropped when the port is closed.
  void deliver(BridgeMessage message);

  // Awaits the next message; std::nullopt once the port is closed and nothing is left. One reader at a time.
  class MessageAwaiter {
   public:
    explicit MessageAwaiter(BridgeReceivePort& port) : _port(port) {}
    bool await_ready() const noexcept { return !_port._pending.empty() || !_port._open; }
    void await_suspend(std::coroutine_handle<> reader);
    std::optional<BridgeMessage> await_resume();

   private:
    BridgeReceivePort& _port;
  };
  MessageAwaiter nextMessage() { return MessageAwaiter(*this); }

 private:
  void wakeReader();

  const int64_t _port;
  const Mode _mode;
  BridgePortRegistry& _registry;
  bool _open = true;
  std::deque<BridgeMessage> _pending;
  std::coroutine_handle<> _reader;
};
