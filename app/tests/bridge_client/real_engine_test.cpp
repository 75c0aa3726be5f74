// The bridge client against the real engine library, opened from <bin>/../lib as a start-up does.
#include <bridge/declarations/system.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "bridge_client/bridge_port_registry.h"
#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/unchecked_engine_calls.h"
#include "run_until_done.h"

namespace test_support {
namespace {

using bridge::FunctionId;
using Events = std::vector<std::string>;

using bridge::TestFunctionId;

// Shares one started engine and one client among the tests. The engine library can be started once
// per process, so the tests leave it running, and whatever a test sets on the client must be
// undone before it ends.
class BridgeClientEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Skips the start if the engine is already up, because a second one throws EngineStateError.
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
  EngineApiClient& client() { return engineClient(); }
};

// The caller names the expected exception and Result is deduced from the task. A different
// exception type is not caught here and fails the test by itself.
template <class Exception, class Result>
std::string failureOf(QCoro::Task<Result> task) {
  try {
    // A void result can be neither stored nor printed, so that case needs a branch of its own.
    if constexpr (std::is_void_v<Result>) {
      runUntilDone(std::move(task));
      ADD_FAILURE() << "expected a failure";
    } else {
      const Result value = runUntilDone(std::move(task));
      ADD_FAILURE() << "expected a failure, got " << value;
    }
  } catch (const Exception& e) {
    return e.message().toStdString();
  }
  // Reached only after a missing failure has been recorded.
  return {};
}

TEST_F(BridgeClientEngine, StartsWithTheMatchingHashAndAnswersOnTheEventLoop) {
  EXPECT_TRUE(EngineLib::instance().isInitialised());
  EXPECT_EQ(runUntilDone(client().call<FunctionId::test_ffi>()), "FFI OK");
  EXPECT_EQ(runUntilDone(client().call<FunctionId::get_native_version>()), "v0.1.0");
}

TEST_F(BridgeClientEngine, SecondStartFailsAndTheBridgeKeepsWorking) {
  EXPECT_THROW(initEngineLib(), EngineStateError);
  EXPECT_EQ(runUntilDone(client().call<FunctionId::test_ffi>()), "FFI OK");
}

TEST_F(BridgeClientEngine, ManyCallsInFlightAllComplete) {
  std::vector<QCoro::Task<std::string>> calls;
  // A QCoro task starts running when it is created, so all 64 calls are under way before the first
  // is awaited.
  for (int i = 0; i < 64; ++i) calls.push_back(client().call<FunctionId::test_ffi>());
  for (auto& call : calls) EXPECT_EQ(runUntilDone(std::move(call)), "FFI OK");
}

TEST_F(BridgeClientEngine, ErrorsAndFaultsBecomeTheirExceptions) {
  // Sends one byte more than test_ffi takes; the engine's check for left-over input panics, and
  // the panic text arrives in the exception.
  const std::string leftOver = failureOf<EnginePanicException>(
      UncheckedEngineCalls::call<std::string>(client(), FunctionId::test_ffi, uint8_t{0}));
  EXPECT_NE(leftOver.find("left == right"), std::string::npos) << leftOver;

  EXPECT_EQ(failureOf<EngineCallException>(client().call<TestFunctionId::fail_with>(std::string("失败 bad"))),
            "失败 bad");
  EXPECT_NE(
      failureOf<EnginePanicException>(client().call<TestFunctionId::fault_with>(std::string("boom"))).find("boom"),
      std::string::npos);
}

// Logs "end" once, when next() yields no item. The log is held by reference and must outlive the
// coroutine.
QCoro::Task<> logItems(EngineStream<uint32_t> stream, Events& log) {
  while (std::optional<uint32_t> item = co_await stream.next()) log.push_back("item " + std::to_string(*item));
  log.emplace_back("end");
}

QCoro::Task<> logReply(QCoro::Task<uint32_t> reply, Events& log) {
  const uint32_t count = co_await reply;
  log.push_back("reply " + std::to_string(count));
}

// Both tasks are already running when they arrive here, so awaiting them in turn does not impose
// an order on the log; the entries stand as the events came in.
QCoro::Task<> both(QCoro::Task<> first, QCoro::Task<> second) {
  co_await first;
  co_await second;
}

TEST_F(BridgeClientEngine, TestStreamDeliversItsItemsThenItsEndThenTheReply) {
  // Built by hand from the client's parts so that the call's reply, which callStream drops, is seen too.
  auto port = BridgePortRegistry::instance().open(BridgeReceivePort::Mode::stream);
  EngineStream<uint32_t> stream(port, client().wire(), bridge::to_int(TestFunctionId::stream_numbers));
  // The stream above and this call share one port: the engine gets its number here and sends the
  // items to it.
  auto reply = UncheckedEngineCalls::call<uint32_t>(client(), TestFunctionId::stream_numbers, uint32_t{5},
                                                    bridge::StreamPort{port->port()});
  // Gives up the test's own hold on the port, which has to come after its number was read for the
  // call.
  port.reset();

  Events log;
  runUntilDone(both(logItems(stream, log), logReply(std::move(reply), log)));
  // An argument of 5 yields the items 0 to 4, and the reply carries their count.
  EXPECT_EQ(log, (Events{"item 0", "item 1", "item 2", "item 3", "item 4", "end", "reply 5"}));
}

TEST_F(BridgeClientEngine, StreamingCallReturnsTheStreamAtOnce) {
  std::vector<std::string> uncaught;
  client().setUncaughtErrorHandler([&](std::exception_ptr) { uncaught.emplace_back("uncaught"); });
  auto stream = client().callStream<TestFunctionId::stream_numbers>(uint32_t{3}, kStreamSink);
  Events log;
  runUntilDone(logItems(stream, log));
  EXPECT_EQ(log, (Events{"item 0", "item 1", "item 2", "end"}));
  // The call's reply follows the end of the stream; run the loop until it has been handled.
  runUntilDone(client().call<FunctionId::test_ffi>());
  EXPECT_TRUE(uncaught.empty());
  // The handler refers to a local vector, so it must be removed before the test returns.
  client().setUncaughtErrorHandler(nullptr);
}

}  // namespace
}  // namespace test_support
