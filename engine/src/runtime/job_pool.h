// A fixed set of worker threads taking jobs from one unbounded first-in-first-out queue.
//
// A worker that finishes a job watches the queue for a few microseconds before it sleeps: bridge calls
// come in bursts, and waking a sleeping thread costs more than the short calls themselves.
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
  explicit JobPool(size_t workers);
  // Stops taking jobs, lets the running ones end and joins the workers; queued jobs are dropped.
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // Jobs must not throw: a bridge job turns its own faults into replies.
  void submit(Job job);
  size_t worker_count() const { return workers_.size(); }

 private:
  void work() noexcept;
  // Watches the queue for a short while; true when a job turned up.
  bool spin_for_job() noexcept;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::atomic<size_t> queued_{0};
  std::atomic<size_t> spinning_{0};
  std::vector<std::jthread> workers_;
};

// One worker per online logical processor, at least one.
size_t online_processor_count();

// The bridge worker pool of this process, created by its first use and never torn down.
JobPool& process_job_pool();

}  // namespace engine
