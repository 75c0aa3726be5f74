// One connection's pacing: the message rate with its bursts and its close, and messages handled in order
// however long each one waits.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "pick_photo/service/pp_message_rate.h"
#include "pick_photo/service/pp_serial_queue.h"
#include "run_until_done.h"
#include "utils/shared_completion.h"

namespace {

using Verdict = PpMessageRate::Verdict;

// The 100 messages at time 0 use up the burst, then room for one more comes back every 50 ms:
// dropped at 49, handled at 50. The flood sends one message each 10 ms, so about one in five is
// handled, (10,000 - 50) / 50 = 199 by the close. The ten seconds run from the first drop at 0,
// with one step of slack.
TEST(PpMessageRateTest, BurstsThenTwentyASecondThenClosedAfterTenSecondsOver) {
  PpMessageRate rate(0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(rate.onMessage(0), Verdict::Handle) << i;
  EXPECT_EQ(rate.onMessage(0), Verdict::Drop);
  EXPECT_EQ(rate.onMessage(49), Verdict::Drop);
  EXPECT_EQ(rate.onMessage(50), Verdict::Handle);
  // A flood of 100 a second: 20 handled each second, the rest dropped, closed once it lasted 10 s.
  int handled = 0;
  Verdict last = Verdict::Handle;
  std::int64_t t = 50;
  // The bound on t ends the loop if no close ever comes, so the test fails instead of hanging.
  while (last != Verdict::Close && t < 20'000) {
    t += 10;
    last = rate.onMessage(t);
    if (last == Verdict::Handle) ++handled;
  }
  EXPECT_EQ(last, Verdict::Close);
  EXPECT_GE(t, 10'000);
  EXPECT_LE(t, 10'010);
  EXPECT_NEAR(handled, 200, 2);
}

TEST(PpMessageRateTest, ASecondWithoutDropsForgivesTheConnection) {
  PpMessageRate rate(0);
  for (int i = 0; i < 100; ++i) rate.onMessage(0);
  std::int64_t t = 0;
  // The rounds add up to 45 s of flood, yet no single stretch reaches the ten seconds that close a
  // connection.
  for (int round = 0; round < 5; ++round) {
    // Nine seconds over the rate, then a calm second and a half.
    for (int step = 0; step < 900; ++step) EXPECT_NE(rate.onMessage(t += 10), Verdict::Close) << round << ' ' << step;
    t += 1'500;
  }
}

TEST(PpSerialQueueTest, LaterMessagesNeverOvertakeEarlierOnes) {
  PpSerialQueue queue;
  auto slowWrite = std::make_shared<SharedCompletion>();
  int stars = -1;
  std::vector<int> order;
  ASSERT_TRUE(queue.push([&, slowWrite]() -> QCoro::Task<> {
    co_await SharedCompletion::wait(slowWrite);
    stars = 3;
    order.push_back(1);
  }));
  ASSERT_TRUE(queue.push([&]() -> QCoro::Task<> {
    stars = 0;
    order.push_back(2);
    co_return;
  }));
  ASSERT_TRUE(queue.push([&]() -> QCoro::Task<> {
    order.push_back(3);
    throw std::runtime_error("database gone");
    // Never reached, but it makes the lambda a coroutine: the exception is then raised inside the
    // task, not by the call that creates it.
    co_return;
  }));
  ASSERT_TRUE(queue.push([&]() -> QCoro::Task<> {
    order.push_back(4);
    co_return;
  }));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(queue.waiting(), 3u);
  // Completing the write resumes the first task and drains the whole queue before this call
  // returns, so the results can be checked at once.
  slowWrite->complete();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(stars, 0);
  EXPECT_FALSE(queue.running());
}

TEST(PpSerialQueueTest, AtMostTheLimitWaitsBehindTheRunningOne) {
  PpSerialQueue queue;
  auto held = std::make_shared<SharedCompletion>();
  int ran = 0;
  ASSERT_TRUE(queue.push([held]() -> QCoro::Task<> { co_await SharedCompletion::wait(held); }));
  for (std::size_t i = 0; i < PpSerialQueue::kMaxWaiting; ++i) {
    ASSERT_TRUE(queue.push([&ran]() -> QCoro::Task<> {
      ++ran;
      co_return;
    })) << i;
  }
  // The running task does not count towards the limit, so this is the first push refused. Adding
  // 1000 would make it show in the count if it ran all the same.
  EXPECT_FALSE(queue.push([&ran]() -> QCoro::Task<> {
    ran += 1000;
    co_return;
  }));
  held->complete();
  EXPECT_EQ(ran, static_cast<int>(PpSerialQueue::kMaxWaiting));
  EXPECT_TRUE(queue.push([&ran]() -> QCoro::Task<> {
    ++ran;
    co_return;
  }));
  EXPECT_EQ(ran, static_cast<int>(PpSerialQueue::kMaxWaiting) + 1);
}

}  // namespace
