/*
 * Supplies the non-template parts of an engine call: its port, buffer allocator, dispatch entry
 * and the way an error reply is read. For a streaming call it also waits for the reply in a
 * coroutine and passes the outcome to the stream's EngineStreamReply. Failures that no stream
 * reads go to a shared handler, which logs them by default.
 */
#include "bridge_client/engine_api_client.h"

#include <QtDebug>

#include <algorithm>
#include <array>

#include "bridge_client/bridge_port_registry.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_wire.h"

namespace {

// The bridge functions whose engine side cannot fail.
constexpr std::array<int32_t, 13> kFunctionsWithoutErrorText{9, 13, 22, 23, 35, 36, 48, 49, 53, 62, 63, 65, 125};

void warnUncaught(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    qWarning("Uncaught error of a streaming engine call: %s", e.what());
  }
}

}  // namespace

EngineApiClient::EngineApiClient(std::shared_ptr<const EngineWire> wire)
    : _wire(std::move(wire)), _uncaughtErrorHandler(std::make_shared<UncaughtErrorHandler>(warnUncaught)) {}

// Assigns through the shared pointer, so calls under way see the change; an empty handler restores
// the logging one.
void EngineApiClient::setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  *_uncaughtErrorHandler = handler ? std::move(handler) : UncaughtErrorHandler(warnUncaught);
}

bool EngineApiClient::hasErrorDecoder(int32_t functionId) {
  return std::find(kFunctionsWithoutErrorText.begin(), kFunctionsWithoutErrorText.end(), functionId) ==
         kFunctionsWithoutErrorText.end();
}

// The list covers bridge ids only: bridge function 9 gives none, while a test function with id 9
// gives text.
ErrorDecoding EngineApiClient::errorDecoding(CallTarget target) {
  const bool decodes = target.entry != DispatchEntry::bridge || hasErrorDecoder(target.id);
  return decodes ? ErrorDecoding::text : ErrorDecoding::none;
}

std::shared_ptr<BridgeReceivePort> EngineApiClient::openPort(BridgeReceivePort::Mode mode) {
  return BridgePortRegistry::instance().open(mode);
}

const bridge::BufferAllocator& EngineApiClient::argumentAllocator() {
  // Kept after the first send, so later calls do not ask the wire again.
  if (!_allocator) _allocator = bridge::BufferAllocator{_wire->bufferNew(), _wire->bufferResize(), _wire->bufferFree()};
  return *_allocator;
}

EngineWireEntries::DispatchFn EngineApiClient::dispatchEntry(CallTarget target) const {
  return target.entry == DispatchEntry::test ? _wire->testDispatch() : _wire->dispatch();
}

// Takes its arguments by value because the coroutine outlives the call that starts it.
QCoro::Task<> EngineApiClient::settleStreamReply(std::shared_ptr<BridgeReceivePort> replyPort,
                                                 std::shared_ptr<const EngineWire> wire, int32_t functionId,
                                                 ErrorDecoding errors, std::shared_ptr<EngineStreamReply> reply) {
  std::exception_ptr failure;
  try {
    co_await awaitResult<void>(std::move(replyPort), std::move(wire), functionId, errors);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // A null failure reports success.
  reply->settle(std::move(failure));  // after the catch block: settling may resume the stream's reader
}
