// Streaming calls: the stream argument, buffering, ends, errors, cancelling, and the call's own reply, which
// ends the stream (or goes to the uncaught-error handler when nobody reads the stream to its end).
#include <bridge/codec.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/bridge_port_registry.h"
#include "bridge_client/engine_exceptions.h"

namespace test_support {

// How a read of a whole stream ended: its items, and the failure thrown at its end. Outside the anonymous
// namespace: the test helpers' coroutine frames hold it.
struct StreamEnding {
  // Read before the failure and kept beside it, so one comparison checks both.
  std::vector<uint32_t> items;
  std::string failure;  // "<exception type>: <engine's text>"; empty when the stream ended without one
  bool operator==(const StreamEnding&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StreamEnding. A failed comparison then prints, for one item 7 and the failure boom: items { 7
// } failure "boom".
inline void PrintTo(const StreamEnding& ending, std::ostream* out) {
  *out << "items {";
  for (uint32_t item : ending.items) *out << ' ' << item;
  *out << " } failure \"" << ending.failure << '"';
}

namespace {

using Events = std::vector<std::string>;

// Reads a stream to its end, noting each item, a thrown error and the end.
QCoro::Task<Events> readAll(EngineStream<uint32_t> stream) {
  Events events;
  // A thrown error doesn't leave the loop: next() is called again after it, so the event lists
  // also prove that the end follows an error. A stream that threw on each call would keep this
  // loop running.
  while (true) {
    try {
      std::optional<uint32_t> item = co_await stream.next();
      // The optional is tested, not the number in it, so item 0 counts as an item and just the
      // empty optional ends the loop.
      if (!item) break;
      events.push_back("item " + std::to_string(*item));
    } catch (const std::exception& e) {
      events.push_back(std::string("error ") + e.what());
    }
  }
  events.emplace_back("end");
  co_return events;
}

// Remembers the call dispatched by the latest startStream(), which finishCall() answers on its
// reply port. A test must therefore start a stream first, and a second start replaces the
// remembered call.
class BridgeClientStream : public BridgeClientTest {
 protected:
  // Starts the engine's counting test stream and checks where its port was written.
  EngineStream<uint32_t> startStream(
      uint32_t count = 2, EngineApiClient::StreamOutcome outcome = EngineApiClient::StreamOutcome::inReply) {
    auto stream = client().callStream<bridge::TestFunctionId::stream_numbers>(outcome, count, kStreamSink);
    streamCall = lastCall();
    bridge::BridgeReader arguments(streamCall.arguments, bridge::Direction::app_to_engine);
    EXPECT_EQ(bridge::read<uint32_t>(arguments), count);
    EXPECT_EQ(bridge::read<bridge::StreamPort>(arguments).port, stream.port()) << "the sink's port, as decimal text";
    // The count and the port must use up the arguments to the last byte; a stray extra argument
    // would fail here.
    EXPECT_EQ(arguments.remaining(), 0u);
    EXPECT_NE(streamCall.replyPort, stream.port()) << "the call's own reply has a port of its own";
    return stream;
  }
  void postItem(const EngineStream<uint32_t>& stream, uint32_t item) {
    // post() returns after its thread has handed the message to the app. The tests run the event
    // loop, or send posted events, before they look at what the stream made of it.
    EXPECT_TRUE(fake.post(stream.port(), successMessage(item)));
  }
  void finishCall(const Bytes& message = successMessage(uint32_t{0})) {
    // An ASSERT in a helper leaves just the helper: if the post is refused, the test is marked
    // failed but goes on after finishCall().
    ASSERT_TRUE(fake.post(streamCall.replyPort, message));
    // Delivers the reply before returning, so a check on the next line already sees its effect.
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
  // The three failing cases post no close marker, because the failure alone must end the stream.
  // In the last one the byte 9 is none of the kinds 0 to 3 that the fake's message builders write,
  // so the reader has to report that number.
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
    // The call's own reply is a success in each case, so an expected error can come from the
    // stream's port alone.
    finishCall();
    EXPECT_EQ(runUntilDone(readAll(stream)), c.expected);
  }
}

TEST_F(BridgeClientStream, ListenerWaitingBeforeTheItemsGetsThemAsTheyArrive) {
  auto stream = startStream();
  // A QCoro task starts running at once, so this reader is already suspended in its first next()
  // when the items are posted.
  auto reading = readAll(stream);
  postItem(stream, 4);
  postItem(stream, 5);
  EXPECT_TRUE(fake.post(stream.port(), closeMessage()));
  finishCall();
  EXPECT_EQ(runUntilDone(std::move(reading)), (Events{"item 4", "item 5", "end"}));
}

TEST_F(BridgeClientStream, CancelDropsLaterItemsAndThePortRefusesPosts) {
  auto stream = startStream();
  postItem(stream, 0);
  // Reading item 0 first shows that the port was working, so the refusals below are due to the
  // cancel.
  EXPECT_EQ(runUntilDone(stream.next()), std::optional<uint32_t>(0));

  postItem(stream, 1);  // under way when the listener cancels
  stream.cancel();
  EXPECT_FALSE(BridgePortRegistry::instance().isRegistered(stream.port()));
  EXPECT_FALSE(fake.post(stream.port(), successMessage(uint32_t{2})));
  // The app had already accepted item 1, yet the reader gets the end and not 1.
  EXPECT_EQ(runUntilDone(stream.next()), std::nullopt);
  // The reply port is separate from the stream's port and must still take its message after the
  // cancel.
  finishCall();
}

TEST_F(BridgeClientStream, CancelEndsAWaitingListener) {
  auto stream = startStream();
  auto reading = readAll(stream);
  // The reader holds a copy of the stream. Cancelling through this one has to wake it, which works
  // only if the copies share their state.
  stream.cancel();
  EXPECT_EQ(runUntilDone(std::move(reading)), (Events{"end"}));
  finishCall();
}

TEST_F(BridgeClientStream, DroppingTheStreamClosesItsPort) {
  // Kept outside the block, because the stream that knows the number is gone when the post is
  // tried.
  int64_t port = 0;
  {
    auto stream = startStream();
    port = stream.port();
  }
  EXPECT_FALSE(fake.post(port, successMessage(uint32_t{0})));
  finishCall();
}

TEST_F(BridgeClientStream, UnreadableItemEndsTheStream) {
  auto stream = startStream();
  EXPECT_TRUE(fake.post(stream.port(), {0, 1}));  // half a u32
  // A well-formed item after the broken one must not be delivered, hence just two events below:
  // the error and the end.
  postItem(stream, 1);
  QCoreApplication::sendPostedEvents();
  const Events events = runUntilDone(readAll(stream));
  // Stops the test on a wrong size, since the lines below index both events.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].find("unexpected end of data"), std::string::npos) << events[0];
  EXPECT_EQ(events[1], "end");
  finishCall();
}

// Stops at the first failure, where readAll() would read on. The two engine exceptions must be
// caught before std::exception, which would take them too and give the what() form,
// EngineCallException(bad), in place of "EngineCallException: bad".
QCoro::Task<StreamEnding> readToItsEnd(EngineStream<uint32_t> stream) {
  StreamEnding ending;
  try {
    while (std::optional<uint32_t> item = co_await stream.next()) ending.items.push_back(*item);
  } catch (const EngineCallException& e) {
    ending.failure = "EngineCallException: " + e.message().toStdString();
  } catch (const EnginePanicException& e) {
    ending.failure = "EnginePanicException: " + e.message().toStdString();
  } catch (const std::exception& e) {
    ending.failure = e.what();
  }
  co_return ending;
}

// Records what reaches the client's uncaught-error handler.
class BridgeClientStreamReply : public BridgeClientStream {
 protected:
  void SetUp() override {
    BridgeClientStream::SetUp();
    // The handler captures the fixture and appends to uncaught, so it must not run after the
    // fixture is gone.
    client().setUncaughtErrorHandler([this](std::exception_ptr error) {
      try {
        // An exception_ptr can be looked into only by rethrowing it; what() then gives texts such
        // as EnginePanicException(boom).
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        uncaught.emplace_back(e.what());
      }
    });
  }

  // Tests that expect no entry don't clear this between cases, so an entry left by one case also
  // fails those after it.
  std::vector<std::string> uncaught;
};

TEST_F(BridgeClientStreamReply, TheStreamsEndIsTheCallsReplyWhicheverArrivesFirst) {
  enum class ReplyComes { beforeTheCloseMarker, afterTheCloseMarker };
  struct Case {
    const char* name;
    ReplyComes comes;
    Bytes reply;
    std::string failure;
  };
  const Case cases[] = {
      {"success, reply first", ReplyComes::beforeTheCloseMarker, successMessage(uint32_t{2}), ""},
      {"success, reply last", ReplyComes::afterTheCloseMarker, successMessage(uint32_t{2}), ""},
      {"error, reply first", ReplyComes::beforeTheCloseMarker, errorMessage("输出文件夹不可写"),
       "EngineCallException: 输出文件夹不可写"},
      {"error, reply last", ReplyComes::afterTheCloseMarker, errorMessage("输出文件夹不可写"),
       "EngineCallException: 输出文件夹不可写"},
      {"panic, reply first", ReplyComes::beforeTheCloseMarker, panicMessage("boom"), "EnginePanicException: boom"},
      {"panic, reply last", ReplyComes::afterTheCloseMarker, panicMessage("boom"), "EnginePanicException: boom"},
      {"unknown kind, reply last", ReplyComes::afterTheCloseMarker, Bytes{9}, "Unsupported message (action=9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = startStream();
    // The reply is delivered before the reader exists, so the stream has to hold it until the
    // close marker has been read.
    if (c.comes == ReplyComes::beforeTheCloseMarker) finishCall(c.reply);
    auto reading = readToItsEnd(stream);
    postItem(stream, 7);
    EXPECT_TRUE(fake.post(stream.port(), closeMessage()));
    // Delivers the item and the marker now. Without this the next check would prove nothing: the
    // reader would be unfinished merely because no message had reached it.
    QCoreApplication::sendPostedEvents();
    if (c.comes == ReplyComes::afterTheCloseMarker) {
      EXPECT_FALSE(reading.isReady()) << "the stream ended before the call's reply";
      finishCall(c.reply);
    }
    // Item 7 comes before the failure even where the failed reply was delivered ahead of the item.
    EXPECT_EQ(runUntilDone(std::move(reading)), (StreamEnding{{7}, c.failure}));
    EXPECT_EQ(runUntilDone(stream.next()), std::nullopt) << "a stream ends once";
    EXPECT_TRUE(uncaught.empty()) << "the reader had the reply";
  }
}

TEST_F(BridgeClientStreamReply, ACancelledStreamDropsItsReplyQuietly) {
  struct Case {
    const char* name;
    bool closeMarkerBeforeCancel;
    bool replyBeforeCancel;  // else it comes after the stream is gone
    Bytes reply;
  };
  const Case cases[] = {
      {"cancelled among the items, the reply later", false, false, errorMessage("任务已取消")},
      {"cancelled while the end waits for the reply", true, false, errorMessage("任务已取消")},
      {"cancelled with a failed reply already in", false, true, panicMessage("boom")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto stream = startStream();
      auto reading = readToItsEnd(stream);
      postItem(stream, 1);
      if (c.closeMarkerBeforeCancel) {
        EXPECT_TRUE(fake.post(stream.port(), closeMessage()));
      }
      QCoreApplication::sendPostedEvents();
      if (c.replyBeforeCancel) finishCall(c.reply);
      // Neither the close marker alone nor the reply alone may end the stream, so the reader is
      // still waiting in all three cases.
      EXPECT_FALSE(reading.isReady());
      stream.cancel();
      // The cancel gives a plain end after item 1, even where the panic reply was already in.
      EXPECT_EQ(runUntilDone(std::move(reading)), (StreamEnding{{1}, ""}));
    }
    if (!c.replyBeforeCancel) finishCall(c.reply);
    EXPECT_TRUE(uncaught.empty());
  }
}

TEST_F(BridgeClientStreamReply, AFailedReplyOfAStreamNobodyReadToItsEndGoesToTheUncaughtErrorHandler) {
  struct Case {
    const char* name;
    bool readOneItem;
    bool closeMarkerSent;
    bool replyWhileTheStreamLives;  // else it comes after the stream is gone
    Bytes reply;
    std::vector<std::string> uncaught;
  };
  // In the third case the reader took item 1 but never asked for the end, so the panic still has
  // no taker. The last case has nothing to report, because a success is no error.
  const Case cases[] = {
      {"never read, reply before the stream goes", false, false, true, errorMessage("no such job"),
       {"EngineCallException(no such job)"}},
      {"never read, reply after the stream went", false, false, false, errorMessage("no such job"),
       {"EngineCallException(no such job)"}},
      {"read in part, close marker unread", true, true, false, panicMessage("boom"),
       {"EnginePanicException(boom)"}},
      {"a success nobody reads", false, true, true, successMessage(uint32_t{2}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three of the cases leave an entry behind, which must not count for the next one.
    uncaught.clear();
    {
      auto stream = startStream();
      postItem(stream, 1);
      if (c.closeMarkerSent) {
        EXPECT_TRUE(fake.post(stream.port(), closeMessage()));
      }
      QCoreApplication::sendPostedEvents();
      if (c.readOneItem) {
        EXPECT_EQ(runUntilDone(stream.next()), std::optional<uint32_t>(1));
      }
      if (c.replyWhileTheStreamLives) finishCall(c.reply);
      EXPECT_TRUE(uncaught.empty()) << "the stream may still be read to its end";
    }
    if (!c.replyWhileTheStreamLives) finishCall(c.reply);
    // No events are sent between the end of the block and this check. A failed reply that the
    // stream was holding must therefore reach the handler by the time the stream is destroyed.
    EXPECT_EQ(uncaught, c.uncaught);
  }
}

TEST_F(BridgeClientStreamReply, AStreamWhoseOutcomeIsFetchedLaterEndsAtItsCloseMarker) {
  // The count 2 only travels in the arguments. The fake sends what the test posts, so a single
  // item is enough here.
  auto stream = startStream(2, EngineApiClient::StreamOutcome::fetchedLater);
  postItem(stream, 3);
  EXPECT_TRUE(fake.post(stream.port(), closeMessage()));
  EXPECT_EQ(runUntilDone(readToItsEnd(stream)), (StreamEnding{{3}, ""})) << "without waiting for the reply";
  // The stream has ended by now, so this failure has no reader left and must go to the handler.
  finishCall(errorMessage("没有可用的聚类结果"));
  EXPECT_EQ(uncaught, (std::vector<std::string>{"EngineCallException(没有可用的聚类结果)"}));
}

}  // namespace
}  // namespace test_support
