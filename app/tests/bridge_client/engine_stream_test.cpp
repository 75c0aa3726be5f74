// Streaming calls: the stream argument, buffering, ends, errors, cancelling, the call's own reply.
#include <bridge/codec.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/bridge_port_registry.h"
#include "bridge_client/engine_exceptions.h"

namespace test_support {
namespace {

using Events = std::vector<std::string>;

// Reads a stream to its end, noting each item, a thrown error and the end.
QCoro::Task<Events> readAll(EngineStream<uint32_t> stream) {
  Events events;
  while (true) {
    try {
      std::optional<uint32_t> item = co_await stream.next();
      if (!item) break;
      events.push_back("item " + std::to_string(*item));
    } catch (const std::exception& e) {
      events.push_back(std::string("error ") + e.what());
    }
  }
  events.emplace_back("end");
  co_return events;
}

class BridgeClientStream : public BridgeClientTest {
 protected:
  // Starts the engine's counting test stream and checks where its port was written.
  EngineStream<uint32_t> startStream(uint32_t count = 2) {
    auto stream = client().callStream<uint32_t>(CallTarget::testFunction(1), count, kStreamSink);
    streamCall = lastCall();
    bridge::BridgeReader arguments(streamCall.arguments, bridge::Direction::app_to_engine);
    EXPECT_EQ(bridge::read<uint32_t>(arguments), count);
    EXPECT_EQ(bridge::read<bridge::StreamPort>(arguments).port, stream.port()) << "the sink's port, as decimal text";
    EXPECT_EQ(arguments.remaining(), 0u);
    EXPECT_NE(streamCall.replyPort, stream.port()) << "the call's own reply has a port of its own";
    return stream;
  }
  void postItem(const EngineStream<uint32_t>& stream, uint32_t item) {
    EXPECT_TRUE(fake.post(stream.port(), successMessage(item)));
  }
  void finishCall(const Bytes& message = successMessage(uint32_t{0})) {
    ASSERT_TRUE(fake.post(streamCall.replyPort, message));
    QCoreApplication::sendPostedEvents();
  }

  DispatchedCall streamCall;
};

TEST_F(BridgeClientStream, ItemsThenTheEndInArrivalOrder) {
  struct Case {
    const char* name;
    std::vector<Bytes> messages;
    Events expected;
  };
  const Case cases[] = {
      {"two items then close",
       {successMessage(uint32_t{0}), successMessage(uint32_t{1}), closeMessage()},
       {"item 0", "item 1", "end"}},
      {"close at once", {closeMessage()}, {"end"}},
      {"an item then an error",
       {successMessage(uint32_t{7}), errorMessage("bad")},
       {"item 7", "error EngineCallException(bad)", "end"}},
      {"an item then a fault",
       {successMessage(uint32_t{7}), panicMessage("boom")},
       {"item 7", "error EnginePanicException(boom)", "end"}},
      {"unknown kind",
       {successMessage(uint32_t{3}), Bytes{9}},
       {"item 3", "error Unsupported message (action=9)", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = startStream();
    // All of it arrives before anyone listens.
    for (const auto& message : c.messages) EXPECT_TRUE(fake.post(stream.port(), message));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runUntilDone(readAll(stream)), c.expected);
    finishCall();
  }
}

TEST_F(BridgeClientStream, ListenerWaitingBeforeTheItemsGetsThemAsTheyArrive) {
  auto stream = startStream();
  auto reading = readAll(stream);
  postItem(stream, 4);
  postItem(stream, 5);
  EXPECT_TRUE(fake.post(stream.port(), closeMessage()));
  EXPECT_EQ(runUntilDone(std::move(reading)), (Events{"item 4", "item 5", "end"}));
  finishCall();
}

TEST_F(BridgeClientStream, CancelDropsLaterItemsAndThePortRefusesPosts) {
  auto stream = startStream();
  postItem(stream, 0);
  EXPECT_EQ(runUntilDone(stream.next()), std::optional<uint32_t>(0));

  postItem(stream, 1);  // under way when the listener cancels
  stream.cancel();
  EXPECT_FALSE(BridgePortRegistry::instance().isRegistered(stream.port()));
  EXPECT_FALSE(fake.post(stream.port(), successMessage(uint32_t{2})));
  EXPECT_EQ(runUntilDone(stream.next()), std::nullopt);
  finishCall();
}

TEST_F(BridgeClientStream, CancelEndsAWaitingListener) {
  auto stream = startStream();
  auto reading = readAll(stream);
  stream.cancel();
  EXPECT_EQ(runUntilDone(std::move(reading)), (Events{"end"}));
  finishCall();
}

TEST_F(BridgeClientStream, DroppingTheStreamClosesItsPort) {
  int64_t port = 0;
  {
    auto stream = startStream();
    port = stream.port();
  }
  EXPECT_FALSE(fake.post(port, successMessage(uint32_t{0})));
  finishCall();
}

TEST_F(BridgeClientStream, ErrorOfTheCallsOwnReplyGoesToTheUncaughtErrorHandler) {
  std::vector<std::string> uncaught;
  client().setUncaughtErrorHandler([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      uncaught.emplace_back(e.what());
    }
  });

  auto succeeding = startStream();
  finishCall(successMessage(uint32_t{2}));
  EXPECT_TRUE(uncaught.empty()) << "the call's success value is dropped";

  auto failing = startStream();
  EXPECT_TRUE(fake.post(failing.port(), closeMessage()));
  finishCall(errorMessage("no such job"));
  EXPECT_EQ(uncaught, (std::vector<std::string>{"EngineCallException(no such job)"}));
  EXPECT_EQ(runUntilDone(readAll(failing)), (Events{"end"})) << "the stream's listener does not see it";
}

TEST_F(BridgeClientStream, UnreadableItemEndsTheStream) {
  auto stream = startStream();
  EXPECT_TRUE(fake.post(stream.port(), {0, 1}));  // half a u32
  postItem(stream, 1);
  QCoreApplication::sendPostedEvents();
  const Events events = runUntilDone(readAll(stream));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].find("unexpected end of data"), std::string::npos) << events[0];
  EXPECT_EQ(events[1], "end");
  finishCall();
}

}  // namespace
}  // namespace test_support
