// The item stream of a streaming bridge call.
#pragma once

#include <bridge/bridge_error.h>
#include <bridge/codec.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "bridge_client/bridge_receive_port.h"
#include "bridge_client/engine_array2f32_exchange.h"
#include "bridge_client/engine_reply.h"

class EngineWire;

// Items arrive on the stream's own port and wait there until read, so none is lost before anyone
// listens. next() yields them in arrival order, std::nullopt once the stream has ended; an error or a
// fault of the stream is thrown once (EngineCallException, EnginePanicException) and ends it. Cancelling,
// or dropping the stream, closes the port: later items are dropped and the engine's posts refused. Copies
// share one stream.
template <class Item>
class EngineStream {
 public:
  EngineStream(std::shared_ptr<BridgeReceivePort> port, std::shared_ptr<const EngineWire> wire, int32_t functionId)
      : _port(std::move(port)), _wire(std::move(wire)), _functionId(functionId) {}

  QCoro::Task<std::optional<Item>> next() const { return nextItem(_port, _wire, _functionId); }
  void cancel() { _port->cancel(); }
  int64_t port() const { return _port->port(); }

 private:
  static QCoro::Task<std::optional<Item>> nextItem(std::shared_ptr<BridgeReceivePort> port,
                                                  std::shared_ptr<const EngineWire> wire, int32_t functionId) {
    std::optional<BridgeMessage> message = co_await port->nextMessage();
    if (!message) co_return std::nullopt;
    co_return decodeItem(*message, *port, wire, functionId);
  }

  static std::optional<Item> decodeItem(const BridgeMessage& message, BridgeReceivePort& port,
                                        const std::shared_ptr<const EngineWire>& wire, int32_t functionId) {
    EngineArray2F32Exchange handles(wire);
    bridge::BridgeReader reader(message.bytes(), bridge::Direction::engine_to_app, &handles);
    try {
      if (takeReplyKind(reader, message.bytes(), functionId, ErrorDecoding::text) == bridge::ReplyKind::close_stream) {
        return std::nullopt;
      }
      return bridge::read<Item>(reader);
    } catch (const bridge::BridgeReadError&) {
      port.cancel();  // an item that cannot be read leaves nothing trustworthy after it
      throw;
    }
  }

  std::shared_ptr<BridgeReceivePort> _port;
  std::shared_ptr<const EngineWire> _wire;
  int32_t _functionId;
};
