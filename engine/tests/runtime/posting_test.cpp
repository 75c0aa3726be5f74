#include "runtime/posting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "support/recording_port.h"

namespace engine::testing {
namespace {

TEST(Posting, TheReceiverGetsExactlyTheBytesWritten) {
  auto& recorder = RecordingPort::instance();
  recorder.install();
  const int64_t port = recorder.new_port();

  bridge::BridgeWriter empty(bridge::Direction::engine_to_app);
  post_message(port, empty, MessageRole::reply);
  // Larger than the writer's first buffer, so that the buffer handed over was grown and then shrunk.
  bridge::BridgeWriter large(bridge::Direction::engine_to_app);
  const Bytes payload(1000, 0xAB);
  large.put(payload);
  post_message(port, large, MessageRole::reply);

  const auto messages = recorder.received(port);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].bytes.empty());
  EXPECT_EQ(messages[1].bytes, payload);
  EXPECT_EQ(empty.size(), 0u) << "the writer gave its bytes up";
}

// The app's post function with one message held inside it until released, as when the scheduler pauses
// a worker there; the messages to other ports pass and are counted.
class HeldPost {
 public:
  static constexpr int64_t kHeldPort = 7;

  HeldPost() { current() = this; }
  ~HeldPost() { current() = nullptr; }
  HeldPost(const HeldPost&) = delete;
  HeldPost& operator=(const HeldPost&) = delete;

  static bool post(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release) {
    release(bytes, len);
    HeldPost& held = *current();
    if (port != kHeldPort) {
      held.passed.fetch_add(1);
      return true;
    }
    held.entered.count_down();
    held.released.wait();
    held.shutdown_done_while_inside = held.shutdown_done.load();
    return true;
  }

  std::latch entered{1};
  std::latch released{1};
  std::atomic<size_t> passed{0};
  std::atomic<bool> shutdown_done{false};
  bool shutdown_done_while_inside = false;

 private:
  static HeldPost*& current() {
    static HeldPost* held = nullptr;
    return held;
  }
};

void post_empty_message(int64_t port) {
  bridge::BridgeWriter message(bridge::Direction::engine_to_app);
  post_message(port, message, MessageRole::reply);
}

// The app frees what its post function reaches once its shutdown callback returns, so the shutdown must
// wait for a post still inside the app, while later posts are turned away at once.
TEST(Posting, AShutdownReturnsOnlyAfterThePostInsideTheAppHasLeftIt) {
  HeldPost held;
  store_post_function(&HeldPost::post);
  std::jthread worker([] { post_empty_message(HeldPost::kHeldPort); });
  held.entered.wait();

  std::jthread shutdown([&held] {
    discard_all_messages();
    held.shutdown_done = true;
  });
  // Posts reach the app until the shutdown has begun; from then on they are discarded.
  size_t passed_before = 0;
  do {
    passed_before = held.passed.load();
    post_empty_message(HeldPost::kHeldPort + 1);
  } while (held.passed.load() != passed_before);
  held.released.count_down();
  worker.join();
  shutdown.join();

  EXPECT_FALSE(held.shutdown_done_while_inside) << "the shutdown returned while a post was inside the app";
  RecordingPort::instance().install();
}

}  // namespace
}  // namespace engine::testing
