// Keeps a photo's progress moving while one long step (a RAW development, a decode, a detection) runs:
// every 80 ms the fraction climbs a curve that flattens out at 94 % of the step's share, so a slow step
// never reaches its end before it has really ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>

namespace engine {

inline constexpr std::chrono::milliseconds kProgressTickInterval{80};

// start + span × min(1 − e^(−t / 2.2), 0.94) after `ticks` ticks of 0.08 s.
double progress_ticker_fraction(double start, double span, uint32_t ticks);

// Waits one tick and says whether the ticker should go on; it ends its wait early, with false, when the
// stop is requested. Tests replace it to drive the ticks by hand.
using TickSleeper = std::function<bool(std::stop_token stop, std::chrono::milliseconds interval)>;

// Waits on the steady clock.
bool sleep_until_tick_or_stop(std::stop_token stop, std::chrono::milliseconds interval);

// A thread that reports the curve's fraction after every tick until it is stopped; stop() (or the
// destructor) returns only once the thread has ended, so the step's closing item comes after every tick.
// A report that throws ends the ticking and is otherwise ignored.
class ProgressTicker {
 public:
  using Report = std::function<void(double fraction)>;

  ProgressTicker(Report report, double start, double span, TickSleeper sleeper = sleep_until_tick_or_stop);
  ~ProgressTicker() { stop(); }
  ProgressTicker(const ProgressTicker&) = delete;
  ProgressTicker& operator=(const ProgressTicker&) = delete;

  void stop();

 private:
  std::jthread thread_;
};

}  // namespace engine
