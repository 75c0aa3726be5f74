// The app's client of the bridge: every call to the engine goes through here.
#pragma once

#include <bridge/bridge_writer.h>
#include <bridge/codec.h>
#include <bridge/declaration.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "app_export.h"
#include "bridge_client/bridge_receive_port.h"
#include "bridge_client/engine_array2f32_exchange.h"
#include "bridge_client/engine_call_target.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_held_result_lock.h"
#include "bridge_client/engine_reply.h"
#include "bridge_client/engine_stream.h"
#include "bridge_client/engine_stream_reply.h"
#include "bridge_client/engine_wire.h"

// Encodes a call's arguments straight into a buffer the engine allocated, dispatches it with a fresh
// reply port and returns at once; the reply arrives as an event on the calling thread. Encoding and
// dispatch happen inside the method, so an argument that cannot be written (a disposed handle) throws
// from the method itself and nothing reaches the engine. Used on the interface thread only.
class APP_EXPORT EngineApiClient {
 public:
  using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;
  // Argument buffers start this small and double (or grow to the needed length) as they fill.
  static constexpr int32_t kInitialArgumentCapacity = 8;

  explicit EngineApiClient(std::shared_ptr<const EngineWire> wire);

  // A plain call of a declared bridge function: the arguments must have the declaration's types, in its
  // order, or the build fails. Completes with the declared result, or fails with EngineCallException,
  // EnginePanicException, UnsupportedMessageError, ErrorReplyWithoutDecoderError or the codec's read error.
  template <auto Id, class... Args>
    requires bridge::declared<Id>
  QCoro::Task<typename bridge::Declaration<Id>::result> call(const Args&... args) {
    using Declared = bridge::Declaration<Id>;
    static_assert(Declared::stream_count == 0, "a streaming function is called through callStream");
    static_assert(bridge::matches_declaration<typename Declared::signature,
                                              typename Declared::result(std::decay_t<Args>...)>());
    return callUnchecked<typename Declared::result>(CallTarget(Id), args...);
  }

  // Where a streaming job's outcome is read.
  enum class StreamOutcome {
    // In the call's own reply: after the close marker the stream's last next() waits for it and throws its
    // failure.
    inReply,
    // In a later fetch, the engine keeping the job's result, failures included: the stream ends at its close
    // marker and a failed reply goes to the uncaught-error handler.
    fetchedLater,
  };

  // A streaming call of a declared bridge function: kStreamSink stands where the declaration has the
  // stream, whose port the client writes there; the other arguments are checked as for call(). The call's
  // own success value is dropped; a failed reply of a stream that was not read to its end (nor cancelled)
  // goes to the uncaught-error handler.
  template <auto Id, class... Args>
    requires bridge::declared<Id>
  EngineStream<typename bridge::Declaration<Id>::stream_item> callStream(StreamOutcome outcome, const Args&... args) {
    using Declared = bridge::Declaration<Id>;
    using Item = typename Declared::stream_item;
    static_assert(Declared::stream_count == 1, "a plain function is called through call");
    static_assert(bridge::matches_declaration<typename Declared::signature,
                                              typename Declared::result(WireTypeOf<Args, Item>...)>());
    return callStreamUnchecked<Item>(outcome, CallTarget(Id), args...);
  }
  template <auto Id, class... Args>
    requires bridge::declared<Id>
  EngineStream<typename bridge::Declaration<Id>::stream_item> callStream(const Args&... args) {
    return callStream<Id>(StreamOutcome::inReply, args...);
  }

  // Where failed replies of streaming calls that nobody reads go; by default they are logged as warnings.
  void setUncaughtErrorHandler(UncaughtErrorHandler handler);

  // False for the bridge functions whose engine side cannot fail, whose replies carry no error text.
  static bool hasErrorDecoder(int32_t functionId);

  const std::shared_ptr<const EngineWire>& wire() const { return _wire; }

  // The locks of the engine's held-result slots, one per slot for every user of this client.
  EngineHeldResultLock& heldResultLock(EngineHeldSlot slot) const { return _heldResultLocks->forSlot(slot); }

 private:
  // The tests of the transport itself send what no declaration allows (ids of a fake engine, arguments
  // against a function's types); they reach the unchecked calls through this class of theirs.
  friend class UncheckedEngineCalls;

  // What an argument is on the wire: kStreamSink stands for the declared stream.
  template <class Arg, class Item>
  using WireTypeOf = std::conditional_t<std::is_same_v<Arg, StreamSink>, bridge::StreamOf<Item>, std::decay_t<Arg>>;

  template <class Result, class... Args>
  QCoro::Task<Result> callUnchecked(CallTarget target, const Args&... args) {
    static_assert(!(std::is_same_v<Args, StreamSink> || ...), "calls with a stream argument go through callStream");
    auto reply = openPort(BridgeReceivePort::Mode::oneShot);
    send(target, reply->port(),
         [&]([[maybe_unused]] bridge::BridgeWriter& writer) { (bridge::write(writer, args), ...); });
    return awaitResult<Result>(std::move(reply), _wire, target.id, errorDecoding(target));
  }

  template <class Item, class... Args>
  EngineStream<Item> callStreamUnchecked(StreamOutcome outcome, CallTarget target, const Args&... args) {
    static_assert((std::is_same_v<Args, StreamSink> + ...) == 1, "a streaming call takes exactly one kStreamSink");
    auto items = openPort(BridgeReceivePort::Mode::stream);
    auto replyPort = openPort(BridgeReceivePort::Mode::oneShot);
    send(target, replyPort->port(), [&](bridge::BridgeWriter& writer) {
      (writeArgument(writer, args, items->port()), ...);
    });
    auto reply = std::make_shared<EngineStreamReply>(_uncaughtErrorHandler);
    settleStreamReply(std::move(replyPort), _wire, target.id, errorDecoding(target), reply);
    if (outcome == StreamOutcome::fetchedLater) {
      reply->leaveUnread();
      reply = nullptr;
    }
    return EngineStream<Item>(std::move(items), _wire, target.id, std::move(reply));
  }

  std::shared_ptr<BridgeReceivePort> openPort(BridgeReceivePort::Mode mode);
  const bridge::BufferAllocator& argumentAllocator();
  static ErrorDecoding errorDecoding(CallTarget target);
  EngineWireEntries::DispatchFn dispatchEntry(CallTarget target) const;

  template <class WriteArguments>
  void send(CallTarget target, int64_t replyPort, WriteArguments&& writeArguments) {
    EngineArray2F32Exchange handles(_wire);
    bridge::BridgeWriter writer(bridge::Direction::app_to_engine, &handles, argumentAllocator(),
                                kInitialArgumentCapacity);
    writeArguments(writer);  // on a throw the writer frees the buffer and the handles take their references back
    const auto dispatch = dispatchEntry(target);
    // From here the buffer belongs to the engine, which frees it.
    const bridge::WrittenBuffer buffer = writer.release();
    handles.commit();
    dispatch(target.id, replyPort, buffer.data, buffer.capacity, buffer.size);
  }

  template <class T>
  static void writeArgument(bridge::BridgeWriter& writer, const T& value, int64_t streamPort) {
    if constexpr (std::is_same_v<T, StreamSink>) {
      bridge::write(writer, bridge::StreamPort{streamPort});
    } else {
      bridge::write(writer, value);
    }
  }

  template <class Result>
  static QCoro::Task<Result> awaitResult(std::shared_ptr<BridgeReceivePort> replyPort,
                                         std::shared_ptr<const EngineWire> wire, int32_t functionId,
                                         ErrorDecoding errors) {
    std::optional<BridgeMessage> reply = co_await replyPort->nextMessage();
    if (!reply) throw std::logic_error("a reply port closed without its reply");
    co_return decodeResult<Result>(*reply, wire, functionId, errors);
  }

  // Bytes after the result are not looked at.
  template <class Result>
  static Result decodeResult(const BridgeMessage& reply, const std::shared_ptr<const EngineWire>& wire,
                             int32_t functionId, ErrorDecoding errors) {
    EngineArray2F32Exchange handles(wire);
    bridge::BridgeReader reader(reply.bytes(), bridge::Direction::engine_to_app, &handles);
    const auto kind = takeReplyKind(reader, reply.bytes(), functionId, errors);
    if (kind != bridge::ReplyKind::success) throw UnsupportedMessageError(static_cast<int>(kind));
    if constexpr (!std::is_void_v<Result>) return bridge::read<Result>(reader);
  }

  // Hands the call's reply, whenever it comes, to its stream's side.
  static QCoro::Task<> settleStreamReply(std::shared_ptr<BridgeReceivePort> replyPort,
                                         std::shared_ptr<const EngineWire> wire, int32_t functionId,
                                         ErrorDecoding errors, std::shared_ptr<EngineStreamReply> reply);

  std::shared_ptr<const EngineWire> _wire;
  std::optional<bridge::BufferAllocator> _allocator;
  // Shared with pending streaming calls, so a handler set later still receives their failures.
  std::shared_ptr<UncaughtErrorHandler> _uncaughtErrorHandler;
  std::shared_ptr<EngineHeldResultLocks> _heldResultLocks = std::make_shared<EngineHeldResultLocks>();
};
