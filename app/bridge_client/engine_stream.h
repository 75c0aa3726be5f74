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
#include "bridge_client/engine_stream_reply.h"

class EngineWire;

// Items arrive on the stream's own port and wait there until read, so none is lost before anyone
// listens. next() yields them in arrival order, std::nullopt once the stream has ended; an error or a
// fault of the stream is thrown once (EngineCallException, EnginePanicException) and ends it. Given the
// call's own reply, the stream ends only with it: after the close marker, the last next() waits for the
// reply and throws its failure. Cancelling closes the port (later items are dropped and the engine's posts
// refused) and drops the reply; dropping every copy closes the port and leaves a failed reply to the
// client's uncaught-error handler. Copies share one stream.
template <class Item>
class EngineStream {
 public:
  // Without `reply` the stream ends at its close marker.
  EngineStream(std::shared_ptr<BridgeReceivePort> port, std::shared_ptr<const EngineWire> wire, int32_t functionId,
               std::shared_ptr<EngineStreamReply> reply = nullptr)
      : _port(std::move(port)),
        _wire(std::move(wire)),
        _functionId(functionId),
        _reply(reply ? std::make_shared<const EngineStreamReply::Claim>(std::move(reply)) : nullptr) {}

  QCoro::Task<std::optional<Item>> next() const { return nextItem(_port, _wire, _functionId, _reply); }
  void cancel() {
    _port->cancel();
    if (_reply) _reply->reply().cancel();
  }
  int64_t port() const { return _port->port(); }

 private:
  // Holds the claim while it waits, so that the reply is still the stream's when it comes.
  static QCoro::Task<std::optional<Item>> nextItem(std::shared_ptr<BridgeReceivePort> port,
                                                  std::shared_ptr<const EngineWire> wire, int32_t functionId,
                                                  std::shared_ptr<const EngineStreamReply::Claim> reply) {
    std::optional<Item> item;
    {
      std::optional<BridgeMessage> message = co_await port->nextMessage();
      if (!message) co_return std::nullopt;
      item = decodeItem(*message, *port, wire, functionId);
    }
    if (!item && reply) co_await reply->reply().end();  // the close marker: the job's outcome is in the reply
    co_return item;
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
  std::shared_ptr<const EngineStreamReply::Claim> _reply;
};
