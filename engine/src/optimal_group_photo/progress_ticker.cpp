/*
 * Turns a count of elapsed ticks into a point on an easing curve and reports it from a background
 * thread, with a stop request cutting the current wait short.
 */
#include "optimal_group_photo/progress_ticker.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace engine {
namespace {

constexpr double kTickSeconds = 0.08;
constexpr double kCurveSeconds = 2.2;
// The curve meets this cap at tick 78 (6.24 s, where it would give 0.941); later ticks repeat
// start + 0.94 × span.
constexpr double kCurveCeiling = 0.94;

}  // namespace

double progress_ticker_fraction(double start, double span, uint32_t ticks) {
  const double seconds = kTickSeconds * ticks;
  return start + span * std::min(1.0 - std::exp(-seconds / kCurveSeconds), kCurveCeiling);
}

bool sleep_until_tick_or_stop(std::stop_token stop, std::chrono::milliseconds interval) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  // The predicate is constantly false, so a spurious wake-up goes back to waiting; only the
  // timeout or a stop ends it.
  woken.wait_for(lock, stop, interval, [] { return false; });
  return !stop.stop_requested();
}

ProgressTicker::ProgressTicker(Report report, double start, double span, TickSleeper sleeper)
    : thread_([report = std::move(report), start, span, sleeper = std::move(sleeper)](std::stop_token stop) {
        try {
          for (uint32_t ticks = 1; !stop.stop_requested(); ++ticks) {
            // Stop is checked again because an injected sleeper may return true after a request.
            if (!sleeper(stop, kProgressTickInterval) || stop.stop_requested()) return;
            report(progress_ticker_fraction(start, span, ticks));
          }
        } catch (...) {
          // A failed ticker only means fewer items; the step it accompanies goes on.
        }
      }) {}

void ProgressTicker::stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

}  // namespace engine
