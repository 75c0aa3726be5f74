/*
 * Runs queued jobs on a fixed set of threads, started in the order submitted. The mutex guards the
 * queue and the stop flag.
 */
#include "api/job_pool.h"

#include <unistd.h>

#include <algorithm>

#include "common/no_destructor.h"

namespace engine {

JobPool::JobPool(size_t workers) {
  workers_.reserve(workers);
  for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

JobPool::~JobPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker about to sleep cannot miss it.
    stopping_ = true;
  }
  ready_.notify_all();
  workers_.clear();  // joins
}

void JobPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw QueueClosed("the job could not be sent into the queue: the worker pool has stopped");
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void JobPool::work() noexcept {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping wins over waiting jobs: whatever is still queued is dropped.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

size_t online_processor_count() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure, which becomes one worker.
  return static_cast<size_t>(std::max(online, 1L));
}

JobPool& process_job_pool() {
  static NoDestructor<JobPool> pool(online_processor_count());
  return pool.get();
}

}  // namespace engine
