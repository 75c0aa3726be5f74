// The bounded channel between stage threads: order, closing when the last sender goes, and sends freed
// when the receiver goes.
#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/bounded_channel.h"

namespace engine {
namespace {

TEST(BoundedChannel, DeliversInOrderAndClosesWhenTheLastSenderGoes) {
  auto [sender, receiver] = make_bounded_channel<int>(2);
  // More values than the capacity: the sends wait for the receiver; the copy is the last sender to go.
  std::jthread producer([sender = std::move(sender)]() mutable {
    ChannelSender<int> copy = sender;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(sender.send(i));
    sender.reset();
    EXPECT_TRUE(copy.send(5));
  });
  std::vector<int> received;
  while (auto value = receiver.receive()) received.push_back(*value);
  EXPECT_EQ(received, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(receiver.receive()) << "stays closed";
}

TEST(BoundedChannel, ASendBlockedOnAFullChannelIsFreedWhenTheReceiverGoes) {
  auto [sender, receiver] = make_bounded_channel<int>(1);
  ASSERT_TRUE(sender.send(1));
  std::latch started(1);
  bool delivered = true;
  std::jthread blocked([&, sender] {
    started.count_down();
    delivered = sender.send(2);
  });
  started.wait();
  receiver.close();
  blocked.join();
  EXPECT_FALSE(sender.send(3));
  (void)delivered;  // 2 may have been taken by the closing drain or dropped; either way nobody waits
}

// A receive with a time limit tells three answers apart: a value, nothing yet (the channel stays open) and
// the end (closed). A zero limit never waits, so nothing here depends on the clock.
TEST(BoundedChannel, ReceiveWithATimeLimitTellsATimeOutFromTheEnd) {
  auto [sender, receiver] = make_bounded_channel<int>(2);
  EXPECT_FALSE(receiver.receive_for(std::chrono::milliseconds(0)));
  EXPECT_FALSE(receiver.closed()) << "a time-out is not the end";
  ASSERT_TRUE(sender.send(7));
  EXPECT_EQ(receiver.receive_for(std::chrono::milliseconds(0)), std::optional<int>(7));
  ASSERT_TRUE(sender.send(8));
  sender.reset();
  EXPECT_EQ(receiver.receive_for(std::chrono::milliseconds(0)), std::optional<int>(8)) << "taken before the end";
  EXPECT_FALSE(receiver.closed());
  EXPECT_FALSE(receiver.receive_for(std::chrono::milliseconds(0)));
  EXPECT_TRUE(receiver.closed());
  EXPECT_FALSE(receiver.receive()) << "stays closed";
}

}  // namespace
}  // namespace engine
