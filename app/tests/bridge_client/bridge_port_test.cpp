// The port layer: routing posted messages by port number into the owning thread's event loop.
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/bridge_port_registry.h"

namespace test_support {

// Named, not file-local: the frame of the coroutine that returns it holds one.
namespace bridge_port_records {

// The record holds its own bytes and a plain thread pointer, so it stays valid after the message
// and the port are gone.
struct Received {
  Bytes bytes;
  QThread* thread = nullptr;
};

}  // namespace bridge_port_records

namespace {

using Mode = BridgeReceivePort::Mode;
using bridge_port_records::Received;

// Reads one message and notes the thread it was read on.
QCoro::Task<std::optional<Received>> receive(std::shared_ptr<BridgeReceivePort> port) {
  // An empty optional means the port has nothing more to deliver; it is passed on as nullopt,
  // which the tests use to check for the end.
  std::optional<BridgeMessage> message = co_await port->nextMessage();
  if (!message) co_return std::nullopt;
  // The bytes are copied while the message is still alive, because the message is destroyed with
  // this coroutine's frame. The thread is taken after the co_await, so it is the one that resumed
  // the coroutine.
  co_return Received{Bytes(message->bytes().begin(), message->bytes().end()), QThread::currentThread()};
}

class BridgeClientPorts : public BridgeClientTest {
 protected:
  BridgePortRegistry& registry = BridgePortRegistry::instance();
};

TEST_F(BridgeClientPorts, OneShotPortTakesOneMessageOnItsOwnThreadThenRefuses) {
  auto port = registry.open(Mode::oneShot);
  EXPECT_TRUE(fake.post(port->port(), {0, 1, 2}));
  // The second post is refused although nobody has read the first message and this test has not
  // yet run the event loop: a one-shot port closes on acceptance, not on reading.
  EXPECT_FALSE(fake.post(port->port(), {0, 3})) << "a one-shot port closes after its first message";
  EXPECT_FALSE(registry.isRegistered(port->port()));

  // Closing the port does not discard what it has accepted, so the first message can still be
  // read.
  auto received = runUntilDone(receive(port));
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->bytes, (Bytes{0, 1, 2}));
  EXPECT_EQ(received->thread, QThread::currentThread()) << "posted on an engine thread, read on the owner's";
  EXPECT_FALSE(runUntilDone(receive(port)).has_value()) << "nothing more arrives";
}

TEST_F(BridgeClientPorts, StreamPortStaysOpenUntilAMessageOtherThanAnItem) {
  struct Case {
    const char* name;
    Bytes ending;
  };
  const Case cases[] = {{"close", closeMessage()}, {"error", errorMessage("bad")}, {"fault", panicMessage("boom")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto port = registry.open(Mode::stream);
    EXPECT_TRUE(fake.post(port->port(), successMessage(uint32_t{1})));
    EXPECT_TRUE(fake.post(port->port(), successMessage(uint32_t{2})));
    EXPECT_TRUE(fake.post(port->port(), c.ending));
    // The ending has to be delivered by this thread's event loop before the next post is tried.
    // The test claims nothing about posts made before that.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(fake.post(port->port(), successMessage(uint32_t{3}))) << "refused after the stream ended";

    // The ending reaches the reader as an ordinary message behind the two items, so three reads
    // succeed and the fourth gives nullopt.
    for (const Bytes& expected : {successMessage(uint32_t{1}), successMessage(uint32_t{2}), c.ending}) {
      auto received = runUntilDone(receive(port));
      ASSERT_TRUE(received.has_value());
      EXPECT_EQ(received->bytes, expected);
    }
    EXPECT_FALSE(runUntilDone(receive(port)).has_value());
  }
}

TEST_F(BridgeClientPorts, UnknownAndDroppedPortsRefusePosts) {
  EXPECT_FALSE(fake.post(-5, {0}));
  auto port = registry.open(Mode::stream);
  // The number is kept apart because the pointer is gone after the reset, while the registry is
  // still asked about it.
  const int64_t number = port->port();
  port.reset();
  EXPECT_FALSE(registry.isRegistered(number));
  EXPECT_FALSE(fake.post(number, {0}));
}

TEST_F(BridgeClientPorts, MessageUnderWayWhenItsPortIsDroppedIsReleasedOnce) {
  auto port = registry.open(Mode::stream);
  ASSERT_TRUE(fake.post(port->port(), successMessage(uint32_t{1})));
  port.reset();  // the queued event still holds the port
  EXPECT_EQ(fake.messagesReleased.load(), 0);
  // No release before this line and one after it show that dropping the port neither frees a
  // queued message early nor leaks it.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(fake.messagesReleased.load(), 1);
}

TEST_F(BridgeClientPorts, ManyEngineThreadsKeepEachPortsOrder) {
  constexpr int kPorts = 4;
  constexpr uint32_t kItems = 200;
  std::vector<std::shared_ptr<BridgeReceivePort>> ports;
  for (int i = 0; i < kPorts; ++i) ports.push_back(registry.open(Mode::stream));

  std::vector<std::thread> engineThreads;
  std::atomic<int> refused{0};
  for (const auto& port : ports) {
    // The port number is captured by value and each thread posts to one port only, so the order
    // within a port is fixed while the threads interleave freely, 4 * 200 = 800 messages in all.
    engineThreads.emplace_back([&, number = port->port()] {
      for (uint32_t item = 0; item < kItems; ++item) {
        const Bytes message = successMessage(item);
        auto* bytes = static_cast<uint8_t*>(std::malloc(message.size()));
        std::memcpy(bytes, message.data(), message.size());
        // These posts go straight to the registry and not through fake.post, so they are counted
        // by hand; TearDown compares this count with the releases.
        ++fake.messagesPosted;
        if (!BridgePortRegistry::post(number, bytes, static_cast<intptr_t>(message.size()),
                                      [](uint8_t* b, intptr_t) {
                                        ++FakeEngine::current().messagesReleased;
                                        std::free(b);
                                      })) {
          ++refused;
        }
      }
    });
  }
  // The event loop does not run while the threads post, so the messages wait until the reads
  // below.
  for (auto& thread : engineThreads) thread.join();
  EXPECT_EQ(refused.load(), 0);

  for (const auto& port : ports) {
    for (uint32_t item = 0; item < kItems; ++item) {
      auto received = runUntilDone(receive(port));
      ASSERT_TRUE(received.has_value());
      ASSERT_EQ(received->bytes, successMessage(item));
    }
  }
}

TEST(BridgeClientMessage, ReleasesExactlyOnceAcrossMoves) {
  // Static, so that the release function can count without capturing anything; the reset below
  // keeps a repeated run in the same process from starting at 1.
  static int releases = 0;
  releases = 0;
  uint8_t bytes[2] = {0, 1};
  {
    BridgeMessage first(bytes, 2, [](uint8_t*, intptr_t length) {
      EXPECT_EQ(length, 2);
      ++releases;
    });
    BridgeMessage second(std::move(first));
    BridgeMessage third;
    // The move constructor and the move assignment are both on the path. All three messages are
    // destroyed at the end of the block, but only the last owner may call the release function.
    third = std::move(second);
    EXPECT_EQ(third.bytes().size(), 2u);
    EXPECT_EQ(releases, 0);
  }
  EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace test_support
