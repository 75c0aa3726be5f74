#include "runtime/posting.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine::testing
