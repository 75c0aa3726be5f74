// Runs on a detector pool whose results the caller takes in order: every index produced once and consumed in
// order after its run, each session on one thread at a time, no more held than asked, later runs going on while
// earlier results are consumed, and faults brought back once every thread has finished.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "face/detection/ordered_pool_runs.h"
#include "face/detection/idle_sessions.h"

namespace engine::testing {
namespace {

// The highest value `counter` has held, kept in `highest`.
void note_highest(std::atomic<size_t>& highest, size_t value) {
  size_t seen = highest.load();
  while (value > seen && !highest.compare_exchange_weak(seen, value)) {
  }
}

TEST(RunOnPoolInOrder, ConsumesEveryIndexInOrderAfterItsRunHoldingNoMoreThanAsked) {
  struct Case {
    size_t sessions;
    size_t count;
    size_t ahead;
  };
  const Case cases[] = {
      {0, 5, 2},    // no pool: the fallback, one after another
      {1, 7, 1},    // one session, one held
      {2, 10, 4},
      {3, 47, 6},
      {8, 47, 16},  // a full pool on a class photo's faces
      {6, 3, 12},   // fewer runs than sessions
      {4, 0, 8},    // nothing to run
      {3, 9, 0},    // nothing asked to be held is taken as one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sessions << " sessions, " << c.count << " runs, " << c.ahead << " ahead");
    const DetectorSessionPool pool = idle_sessions(c.sessions);
    const SlotModel fallback;
    std::vector<size_t> results(c.count, 0);
    std::vector<std::atomic<int>> runs(c.count);
    std::vector<std::atomic<int>> busy(c.sessions + 1);
    std::atomic<size_t> started = 0;
    std::atomic<size_t> consumed = 0;
    std::atomic<size_t> most_held = 0;
    std::atomic<int> overlapping_uses = 0;
    std::atomic<int> foreign_sessions = 0;
    std::vector<size_t> order;
    const auto session_slot = [&](const SlotModel& session) {
      for (size_t s = 0; s < pool.size(); ++s) {
        if (pool[s].get() == &session) return s;
      }
      if (&session != &fallback) ++foreign_sessions;
      return pool.size();
    };
    run_on_pool_in_order(
        pool, fallback, c.count, c.ahead,
        [&](size_t i, const SlotModel& session) {
          note_highest(most_held, ++started - consumed.load());
          const size_t slot = session_slot(session);
          if (busy[slot].exchange(1) != 0) ++overlapping_uses;
          ++runs[i];
          results[i] = 3 * i + 1;
          busy[slot] = 0;
        },
        [&](size_t i) {
          order.push_back(i);
          EXPECT_EQ(results[i], 3 * i + 1) << "index " << i << " consumed before its run";
          ++consumed;
        });
    std::vector<size_t> expected_order(c.count);
    for (size_t i = 0; i < c.count; ++i) expected_order[i] = i;
    EXPECT_EQ(order, expected_order);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i;
    EXPECT_EQ(overlapping_uses.load(), 0);
    EXPECT_EQ(foreign_sessions.load(), 0);
    if (c.sessions > 0) {
      EXPECT_LE(most_held.load(), std::max<size_t>(1, c.ahead));
    }
  }
}

TEST(RunOnPoolInOrder, LaterRunsGoOnWhileAnEarlierResultIsConsumed) {
  struct Case {
    size_t sessions;
    size_t ahead;
    size_t waiting_consume;  // this consume returns only once the run below has finished
    size_t awaited_run;
  };
  const Case cases[] = {
      {2, 4, 0, 3},  // runs beyond the first session-sized group
      {3, 6, 1, 5},
      {1, 3, 0, 2},  // a single session runs ahead of the caller
  };
  // A bound on a wait that must end at once, not a timing: taken up only when the runs wait for the caller.
  constexpr auto kNoProgress = std::chrono::seconds(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sessions << " sessions, consume " << c.waiting_consume << " waits for run "
                                      << c.awaited_run);
    std::promise<void> awaited_done;
    const std::shared_future<void> awaited = awaited_done.get_future().share();
    bool went_on = false;
    run_on_pool_in_order(
        idle_sessions(c.sessions), SlotModel{}, c.ahead, c.ahead,
        [&](size_t i, const SlotModel&) {
          if (i == c.awaited_run) awaited_done.set_value();
        },
        [&](size_t i) {
          if (i == c.waiting_consume) went_on = awaited.wait_for(kNoProgress) == std::future_status::ready;
        });
    EXPECT_TRUE(went_on);
  }
}

TEST(RunOnPoolInOrder, FaultsComeBackAfterEveryThreadHasFinishedWithTheRunsBeforeThemConsumed) {
  struct Case {
    size_t sessions;
    size_t count;
    size_t ahead;
    std::vector<size_t> failing_runs;
    size_t failing_consume;  // count when none fails
    std::string fault;
    size_t consumed;
  };
  const Case cases[] = {
      {3, 20, 6, {7}, 20, "run 7", 7},
      {2, 10, 4, {4, 1}, 10, "run 1", 1},  // the lowest failing run, whichever fails first
      {4, 9, 8, {0}, 9, "run 0", 0},
      {8, 47, 16, {46}, 47, "run 46", 46},
      {0, 5, 2, {2}, 5, "run 2", 2},      // no pool
      {3, 20, 6, {}, 5, "consume 5", 5},  // the caller's part fails
      {3, 20, 6, {9}, 5, "consume 5", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sessions << " sessions, " << c.count << " runs, " << c.fault);
    std::atomic<int> running = 0;
    std::atomic<size_t> started = 0;
    std::vector<size_t> consumed;
    std::string caught;
    try {
      run_on_pool_in_order(
          idle_sessions(c.sessions), SlotModel{}, c.count, c.ahead,
          [&](size_t i, const SlotModel&) {
            ++running;
            ++started;
            const bool fails = std::ranges::find(c.failing_runs, i) != c.failing_runs.end();
            --running;
            if (fails) throw std::runtime_error("run " + std::to_string(i));
          },
          [&](size_t i) {
            if (i == c.failing_consume) throw std::runtime_error("consume " + std::to_string(i));
            consumed.push_back(i);
          });
    } catch (const std::runtime_error& e) {
      caught = e.what();
      EXPECT_EQ(running.load(), 0) << "a run was still going when the fault came back";
    }
    EXPECT_EQ(caught, c.fault);
    std::vector<size_t> expected(c.consumed);
    for (size_t i = 0; i < c.consumed; ++i) expected[i] = i;
    EXPECT_EQ(consumed, expected);
    if (c.sessions > 0) {
      EXPECT_LE(started.load(), std::min(c.count, c.consumed + 1 + c.ahead));
    }
  }
}

}  // namespace
}  // namespace engine::testing
