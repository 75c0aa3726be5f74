/*
 * Drives the progress ticker without real time: a fake sleeper hands out ticks on demand, and a
 * log collects the fractions that the ticker's thread reports. A test releases ticks, waits for
 * the reports, stops the ticker and then reads the log. The callables of both helpers hold a
 * pointer to their object, so the helpers are declared before the ticker and destroyed after it.
 * The curve is tested apart, as a function of the tick count.
 */
#include "optimal_group_photo/progress_ticker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// Ticks that the test hands out one by one; a stop ends the wait at once.
class ManualTicks {
 public:
  TickSleeper sleeper() {
    return [this](std::stop_token stop, std::chrono::milliseconds) {
      std::unique_lock lock(mutex_);
      // Waiting with the stop token needs condition_variable_any; a stop request wakes the wait
      // without a notify.
      changed_.wait(lock, stop, [this] { return permits_ > 0; });
      // A stop wins over permits that are still left, so no tick is handed out after it.
      if (stop.stop_requested()) return false;
      --permits_;
      return true;
    };
  }
  void release(int count) {
    {
      std::lock_guard lock(mutex_);
      permits_ += count;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  int permits_ = 0;
};

// Fractions as the ticker reports them.
class ReportLog {
 public:
  ProgressTicker::Report report() {
    return [this](double fraction) {
      {
        std::lock_guard lock(mutex_);
        fractions_.push_back(fraction);
      }
      changed_.notify_all();
    };
  }
  void wait_for(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return fractions_.size() >= count; });
  }
  std::vector<double> fractions() {
    std::lock_guard lock(mutex_);
    return fractions_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<double> fractions_;
};

TEST(ProgressTickerCurve, ClimbsByTickCountAndFlattensAtNinetyFourPercent) {
  struct Case {
    double start, span;
    uint32_t ticks;
    double expected;
  };
  // A tick is 0.08 s. At 77 ticks t = 6.16 and the curve gives 0.9392; at 78 it would give 0.9414
  // and is cut to 0.94.
  for (const Case& c : {Case{0.0, 1.0, 0, 0.0}, Case{0.0, 1.0, 1, 1.0 - std::exp(-0.08 / 2.2)},
                        Case{0.19, 0.81, 10, 0.19 + 0.81 * (1.0 - std::exp(-0.8 / 2.2))},
                        // 1 − e^(−t/2.2) passes 0.94 at t ≈ 6.19 s: the 78th tick.
                        Case{0.0, 0.04, 77, 0.04 * (1.0 - std::exp(-77 * 0.08 / 2.2))},
                        Case{0.0, 0.04, 78, 0.04 * 0.94}, Case{0.5, 0.5, 10000, 0.5 + 0.5 * 0.94}}) {
    SCOPED_TRACE(c.ticks);
    EXPECT_DOUBLE_EQ(progress_ticker_fraction(c.start, c.span, c.ticks), c.expected);
  }
}

TEST(ProgressTicker, ReportsOneFractionPerTickAndNothingAfterItIsStopped) {
  ManualTicks ticks;
  ReportLog log;
  ProgressTicker ticker(log.report(), 0.1, 0.5, ticks.sleeper());
  ticks.release(3);
  // Without this wait the stop could overtake the three released ticks and leave fewer reports.
  log.wait_for(3);
  ticker.stop();
  ticks.release(5);

  const std::vector<double> fractions = log.fractions();
  ASSERT_EQ(fractions.size(), 3u);
  // The first report follows the first tick, so the fraction for zero ticks is not reported.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(fractions[i], progress_ticker_fraction(0.1, 0.5, i + 1));
}

TEST(ProgressTicker, StopsWhileItWaitsForATickAndAgainWithoutHarm) {
  ManualTicks ticks;
  ReportLog log;
  ProgressTicker ticker(log.report(), 0, 1, ticks.sleeper());
  ticker.stop();
  ticker.stop();
  EXPECT_TRUE(log.fractions().empty());
}

TEST(ProgressTicker, AReportThatThrowsEndsTheTickingQuietly) {
  ManualTicks ticks;
  // A plain int is enough because it is read only after stop(), which the test relies on to have
  // ended the thread.
  int reports = 0;
  ProgressTicker ticker(
      [&reports](double) {
        ++reports;
        throw std::runtime_error("the stream is gone");
      },
      0, 1, ticks.sleeper());
  ticks.release(3);
  ticker.stop();  // would hang on a thread still waiting, or crash on the escaped exception
  // The count may also be 0, when the stop arrives before the first tick is taken.
  EXPECT_LE(reports, 1);
}

TEST(ProgressTicker, TheRealSleeperEndsEarlyOnStop) {
  std::stop_source source;
  source.request_stop();
  EXPECT_FALSE(sleep_until_tick_or_stop(source.get_token(), std::chrono::hours(1)));
}

}  // namespace
}  // namespace engine
