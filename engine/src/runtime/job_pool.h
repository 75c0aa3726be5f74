// A fixed set of worker threads taking jobs from one unbounded first-in-first-out queue.
//
// A worker that finishes a job watches the queue for a few microseconds before it sleeps: bridge calls
// come in bursts, and waking a sleeping thread costs more than the short calls themselves. Only a few
// workers watch at once, since every watcher holds a processor that the thread queueing the calls, or a
// running job, could use.
//
// A queued job wakes a sleeping worker only when no worker watches and none is already on its way to the
// queue. A worker that takes a job and leaves others queued wakes the next in turn, so a burst of long
// jobs still spreads over the workers, while the thread that queued it pays for one wake-up at most.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine {

using Job = std::move_only_function<void()>;

// Raised when a job is queued on a pool that has stopped.
class QueueClosed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JobPool {
 public:
  // At most `most_watching` workers (at least one) watch the queue after a job.
  explicit JobPool(size_t workers, size_t most_watching = 1);
  // Stops taking jobs, lets the running ones end and joins the workers; queued jobs are dropped.
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // Jobs must not throw: a bridge job turns its own faults into replies.
  void submit(Job job);
  size_t worker_count() const { return workers_.size(); }
  size_t most_watching() const { return most_watching_; }

 private:
  void work() noexcept;
  // Watches the queue for a short while, when fewer than most_watching_ workers do.
  void watch_for_job() noexcept;
  // Under the lock, with a job queued: whether the caller is to wake a sleeping worker for it.
  bool claim_wake_up() noexcept;

  const size_t most_watching_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  size_t sleeping_ = 0;
  bool waking_ = false;  // a worker was woken and has not yet been back to the queue
  std::atomic<size_t> queued_{0};
  std::atomic<size_t> watching_{0};
  std::vector<std::jthread> workers_;
};

// One worker per online logical processor, at least one; half the processors the process may run on watch
// the queue.
JobPool& process_job_pool();

}  // namespace engine
