// Runs on a detector pool whose number grows while they go: every index, queued at the start or by a run, run
// once, each session on one thread at a time; runs queued while others are still going taken by sessions left
// idle; and faults brought back once every thread has finished, with no run started after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "face/detection/growing_pool_runs.h"
#include "face/detection/idle_sessions.h"

namespace engine::testing {
namespace {

TEST(RunGrowingOnPool, RunsEveryQueuedIndexOnceEachSessionOnOneThreadAtATime) {
  struct Case {
    size_t sessions;
    size_t count;
    std::map<size_t, size_t> adds;  // run i queues this many more
    size_t total;
  };
  const Case cases[] = {
      {0, 3, {{0, 2}}, 5},               // no pool: the fallback, one after another
      {1, 4, {{1, 3}, {5, 1}}, 8},       // one session; an added run adds one more
      {3, 36, {{0, 4}}, 40},             // a class photo's whole pass queuing its looks behind the windows
      {8, 21, {{0, 9}, {20, 2}}, 32},    // the last window adds too
      {6, 2, {{0, 1}, {2, 1}, {3, 1}}, 5},  // a chain: each added run adds the next
      {4, 5, {{0, 0}}, 5},               // a run that queues nothing
      {3, 0, {}, 0},                     // nothing to run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sessions << " sessions, " << c.count << " runs at the start");
    const DetectorSessionPool pool = idle_sessions(c.sessions);
    const SlotModel fallback;
    std::vector<std::atomic<int>> runs(c.total + 8);
    std::vector<std::atomic<int>> busy(c.sessions + 1);
    std::atomic<int> overlapping_uses = 0;
    std::atomic<int> foreign_sessions = 0;
    std::mutex added_mutex;
    std::vector<size_t> first_added;  // what add returned, in the order asked
    size_t queued = c.count;
    bool in_sequence = true;
    const auto session_slot = [&](const SlotModel& session) {
      for (size_t s = 0; s < pool.size(); ++s) {
        if (pool[s].get() == &session) return s;
      }
      if (&session != &fallback) ++foreign_sessions;
      return pool.size();
    };
    run_growing_on_pool(pool, fallback, c.count, [&](size_t i, const SlotModel& session, GrowingRuns& more) {
      const size_t slot = session_slot(session);
      if (busy[slot].exchange(1) != 0) ++overlapping_uses;
      if (i < runs.size()) ++runs[i];
      if (const auto add = c.adds.find(i); add != c.adds.end()) {
        const std::scoped_lock lock(added_mutex);
        const size_t first = more.add(add->second);
        in_sequence = in_sequence && first == queued;
        queued += add->second;
      }
      busy[slot] = 0;
    });
    EXPECT_TRUE(in_sequence) << "added runs must follow those queued before them";
    EXPECT_EQ(queued, c.total);
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), i < c.total ? 1 : 0) << "index " << i;
    EXPECT_EQ(overlapping_uses.load(), 0);
    EXPECT_EQ(foreign_sessions.load(), 0);
  }
}

TEST(RunGrowingOnPool, AnIdleSessionTakesARunQueuedWhileTheOthersAreStillGoing) {
  // A bound on a wait that must end at once, not a timing: taken up only when no idle session takes the run.
  constexpr auto kNoProgress = std::chrono::seconds(60);
  // Lets the sessions whose runs returned look for the next one, and find none, before run 0 queues it.
  constexpr auto kLookingForWork = std::chrono::milliseconds(50);
  for (const size_t sessions : {size_t{2}, size_t{3}, size_t{8}}) {
    SCOPED_TRACE(::testing::Message() << sessions << " sessions");
    // One run a session at the start; all but run 0 return once every one has started, then run 0 queues one
    // more and waits for another session to run it.
    std::latch all_started(static_cast<std::ptrdiff_t>(sessions));
    std::latch others_returned(static_cast<std::ptrdiff_t>(sessions - 1));
    std::promise<void> added_started;
    const std::shared_future<void> added = added_started.get_future().share();
    bool went_on = false;
    run_growing_on_pool(idle_sessions(sessions), SlotModel{}, sessions,
                        [&](size_t i, const SlotModel&, GrowingRuns& more) {
                          if (i == sessions) {
                            added_started.set_value();
                            return;
                          }
                          all_started.arrive_and_wait();
                          if (i != 0) {
                            others_returned.count_down();
                            return;
                          }
                          others_returned.wait();
                          std::this_thread::sleep_for(kLookingForWork);
                          more.add(1);
                          went_on = added.wait_for(kNoProgress) == std::future_status::ready;
                        });
    EXPECT_TRUE(went_on) << "the run queued while run 0 was going waited for run 0";
  }
}

TEST(RunGrowingOnPool, FaultsComeBackAfterEveryThreadHasFinishedAndNoRunStartsAfterThem) {
  struct Case {
    size_t sessions;
    size_t count;
    size_t adding_run;  // queues 4 more
    std::vector<size_t> failing_runs;
    std::string fault;
  };
  const Case cases[] = {
      {0, 6, 0, {2}, "run 2"},      // no pool: one after another, nothing after the fault
      {1, 6, 1, {7}, "run 7"},      // one session: an added run fails
      {3, 20, 0, {9, 4}, "run 4"},  // the lowest failing run, whichever fails first
      {8, 36, 0, {38}, "run 38"},
      {4, 9, 3, {0}, "run 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sessions << " sessions, " << c.fault);
    std::atomic<int> running = 0;
    std::vector<std::atomic<int>> started(c.count + 4);
    std::string caught;
    try {
      run_growing_on_pool(idle_sessions(c.sessions), SlotModel{}, c.count,
                          [&](size_t i, const SlotModel&, GrowingRuns& more) {
                            ++running;
                            ++started[i];
                            if (i == c.adding_run) more.add(4);
                            const bool fails = std::ranges::find(c.failing_runs, i) != c.failing_runs.end();
                            --running;
                            if (fails) throw std::runtime_error("run " + std::to_string(i));
                          });
    } catch (const std::runtime_error& e) {
      caught = e.what();
      EXPECT_EQ(running.load(), 0) << "the fault came back while a run was going";
    }
    EXPECT_EQ(caught, c.fault);
    if (c.sessions <= 1) {
      const size_t failed_at = std::ranges::min(c.failing_runs);
      for (size_t i = 0; i < started.size(); ++i) {
        EXPECT_EQ(started[i].load(), i <= failed_at ? 1 : 0) << "index " << i;
      }
    }
  }
}

}  // namespace
}  // namespace engine::testing
