#include "runtime/job_pool.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr auto kSpinTime = std::chrono::microseconds(50);

void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

JobPool::JobPool(size_t workers) {
  workers_.reserve(workers);
  for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

JobPool::~JobPool() {
  {
    std::lock_guard lock(mutex_);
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
    queued_.fetch_add(1);
  }
  // A spinning worker sees the job without a wake-up. A worker that stops spinning re-checks the queue
  // under the lock before it sleeps, so the job is not missed either way.
  if (spinning_.load() == 0) ready_.notify_one();
}

bool JobPool::spin_for_job() noexcept {
  spinning_.fetch_add(1);
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  bool found = false;
  for (unsigned i = 1; !found; ++i) {
    found = queued_.load(std::memory_order_relaxed) != 0;
    if (!found && i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
    cpu_relax();
  }
  spinning_.fetch_sub(1);
  return found;
}

void JobPool::work() noexcept {
  bool just_worked = false;
  for (;;) {
    if (just_worked) spin_for_job();
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1);
    }
    job();
    just_worked = true;
  }
}

size_t online_processor_count() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return static_cast<size_t>(std::max(online, 1L));
}

JobPool& process_job_pool() {
  static NoDestructor<JobPool> pool(online_processor_count());
  return pool.get();
}

}  // namespace engine
