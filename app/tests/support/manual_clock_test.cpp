#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <optional>

#include "run_until_done.h"

TEST(ManualClockTest, FiresTimersInDueOrderAndSkipsCancelledOnes) {
  ManualClock clock;
  QStringList fired;
  auto late = clock.singleShot(300, [&] { fired << "late@" + QString::number(clock.monotonicMs()); });
  auto early = clock.singleShot(100, [&] { fired << "early@" + QString::number(clock.monotonicMs()); });
  auto cancelled = clock.singleShot(200, [&] { fired << "cancelled"; });
  cancelled.reset();

  clock.advanceBy(250);
  EXPECT_EQ(fired, QStringList{"early@100"});
  EXPECT_EQ(clock.monotonicMs(), 250);
  clock.advanceBy(50);
  EXPECT_EQ(fired, (QStringList{"early@100", "late@300"}));
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(ManualClockTest, TimerSetByACallbackFiresWithinTheSameAdvance) {
  ManualClock clock;
  std::unique_ptr<AppTimer> second;
  int calls = 0;
  auto first = clock.singleShot(10, [&] {
    ++calls;
    second = clock.singleShot(10, [&] { ++calls; });
  });
  clock.advanceBy(25);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(clock.now(), ManualClock().now().addMSecs(25));
}

TEST(ManualClockTest, SleepForCompletesOnlyWhenTimeReachesItsEnd) {
  ManualClock clock;
  bool woke = false;
  // The lambda must outlive the coroutine it starts.
  auto sleepThenWake = [&]() -> QCoro::Task<> {
    co_await clock.sleepFor(1000);
    woke = true;
  };
  auto sleeper = sleepThenWake();
  clock.advanceBy(999);
  EXPECT_FALSE(woke);
  clock.advanceBy(1);
  EXPECT_TRUE(woke);
}

TEST(SystemAppClockTest, SingleShotRunsOnTheEventLoop) {
  auto clock = systemAppClock();
  bool woke = false;
  test_support::runUntilDone([&]() -> QCoro::Task<> {
    co_await clock->sleepFor(1);
    woke = true;
  }());
  EXPECT_TRUE(woke);
  EXPECT_GE(clock->monotonicMs(), 0);
}

// Marks its flag when it goes, so a test sees when the callback holding it is freed.
struct GoneMark {
  std::shared_ptr<bool> gone;
  ~GoneMark() {
    if (gone) *gone = true;
  }
};

// A callback may drop its own timer (a debounce that clears its handle first) and still use what it holds.
TEST(SystemAppClockTest, ACallbackThatDropsItsOwnTimerKeepsItsCapturesUntilItReturns) {
  auto clock = systemAppClock();
  std::unique_ptr<AppTimer> timer;
  auto gone = std::make_shared<bool>(false);
  std::optional<bool> goneInsideCallback;
  bool done = false;
  timer = clock->singleShot(1, [&timer, &goneInsideCallback, &done, mark = GoneMark{gone}] {
    timer.reset();
    goneInsideCallback = *mark.gone;
    done = true;
  });
  *gone = false;  // the copies made while the timer was set up are gone by now
  test_support::runUntilDone([&]() -> QCoro::Task<> {
    while (!done) co_await clock->sleepFor(1);
  }());
  EXPECT_EQ(goneInsideCallback, false);
  EXPECT_EQ(timer, nullptr);
  EXPECT_TRUE(*gone) << "the callback is freed once it has returned";
}
