#include "runtime/job_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <vector>

#include "runtime/processors.h"

namespace engine {
namespace {

// Jobs that block until the test lets them end, and what the pool did with them.
class Gate {
 public:
  // Runs as job `index`: notes its start, waits to be let go, notes its end.
  void run(size_t index) {
    std::unique_lock lock(mutex_);
    started_.push_back(index);
    ended_before_start_.push_back(ended_);
    ++running_;
    peak_running_ = std::max(peak_running_, running_);
    changed_.notify_all();
    changed_.wait(lock, [&] { return std::ranges::find(released_, index) != released_.end(); });
    --running_;
    ++ended_;
    changed_.notify_all();
  }
  void release(size_t index) {
    std::lock_guard lock(mutex_);
    released_.push_back(index);
    changed_.notify_all();
  }
  void wait_started(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_.size() >= count; });
  }
  // False when fewer than `count` jobs started within `limit`: a guard against a job that is never taken.
  bool started_within(size_t count, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return started_.size() >= count; });
  }
  void wait_ended(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ >= count; });
  }
  std::vector<size_t> started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::vector<size_t> ended_before_start() const {
    std::lock_guard lock(mutex_);
    return ended_before_start_;
  }
  size_t peak_running() const {
    std::lock_guard lock(mutex_);
    return peak_running_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<size_t> started_;
  std::vector<size_t> ended_before_start_;
  std::vector<size_t> released_;
  size_t running_ = 0;
  size_t peak_running_ = 0;
  size_t ended_ = 0;
};

TEST(JobPool, AllWorkersRunAtOnceAndTheNextJobWaitsForOneToEnd) {
  Gate gate;
  JobPool pool(8);
  for (size_t i = 0; i < 9; ++i) pool.submit([&gate, i] { gate.run(i); });

  gate.wait_started(8);
  const auto first_eight = gate.started();
  EXPECT_EQ(first_eight.size(), 8u);
  EXPECT_EQ(std::ranges::find(first_eight, 8u), first_eight.end()) << "the ninth job ran before one ended";

  gate.release(first_eight.front());
  gate.wait_started(9);
  EXPECT_EQ(gate.started().back(), 8u);
  EXPECT_EQ(gate.ended_before_start().back(), 1u);
  EXPECT_EQ(gate.peak_running(), 8u);

  for (size_t i = 0; i < 9; ++i) gate.release(i);
  gate.wait_ended(9);
}

TEST(JobPool, OneWorkerTakesJobsInQueueOrder) {
  std::mutex mutex;
  std::vector<int> order;
  std::latch done(5);
  {
    JobPool pool(1);
    for (int i = 0; i < 5; ++i) {
      pool.submit([&, i] {
        std::lock_guard lock(mutex);
        order.push_back(i);
        done.count_down();
      });
    }
    done.wait();
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Right after a job ends its worker watches the queue, so the next job is queued without waking anyone.
// When two jobs come in while it watches, it takes the first; the second must still get a worker of its
// own, not wait behind a first job that may run for long.
TEST(JobPool, JobsQueuedWhileAWorkerWatchesEachGetAWorker) {
  constexpr size_t kRounds = 200;
  Gate gate;
  JobPool pool(2, 2);
  for (size_t round = 0; round < kRounds; ++round) {
    std::latch quick_job_done(1);
    pool.submit([&] { quick_job_done.count_down(); });
    quick_job_done.wait();
    const size_t first = 2 * round;
    pool.submit([&gate, first] { gate.run(first); });
    pool.submit([&gate, first] { gate.run(first + 1); });
    const bool both_started = gate.started_within(first + 2, std::chrono::seconds(10));
    gate.release(first);
    gate.release(first + 1);
    gate.wait_ended(first + 2);
    if (!both_started) {
      ADD_FAILURE() << "round " << round << ": the second job stayed queued behind the first while a worker slept";
      break;
    }
  }
  EXPECT_EQ(gate.peak_running(), 2u);
}

TEST(JobPool, TheBridgePoolHasOneWorkerPerOnlineProcessor) {
  EXPECT_GE(online_processor_count(), 1u);
  EXPECT_EQ(process_job_pool().worker_count(), online_processor_count());
  EXPECT_EQ(&process_job_pool(), &process_job_pool());
}

}  // namespace
}  // namespace engine
