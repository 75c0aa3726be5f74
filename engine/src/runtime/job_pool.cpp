/*
 * Runs queued jobs in first-in-first-out order on threads that share one mutex, one condition
 * variable and a few counters. submit pushes under the lock and signals at most one sleeper; work
 * loops through watching, sleeping, taking one job and running it unlocked. queued_ mirrors the
 * queue's length so that watchers can poll it without the lock.
 */
#include "runtime/job_pool.h"

#include <algorithm>
#include <chrono>

#include "runtime/no_destructor.h"
#include "runtime/processors.h"

namespace engine {
namespace {

constexpr auto kWatchTime = std::chrono::microseconds(50);

void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

JobPool::JobPool(size_t workers, size_t most_watching) : most_watching_(std::max<size_t>(most_watching, 1)) {
  workers_.reserve(workers);
  // Threads start at once; workers_ is the last member declared, so the mutex, queue and counters
  // they use already exist.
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

bool JobPool::claim_wake_up() noexcept {
  // A watcher that gives up re-checks the queue under the lock before it sleeps, and one that sees the job
  // takes it; a woken worker that finds more than its own job wakes the next.
  if (sleeping_ == 0 || waking_ || watching_.load() != 0) return false;
  waking_ = true;
  return true;
}

void JobPool::submit(Job job) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw QueueClosed("the job could not be sent into the queue: the worker pool has stopped");
    queue_.push_back(std::move(job));
    queued_.fetch_add(1);
    wake = claim_wake_up();
  }
  if (wake) ready_.notify_one();
}

void JobPool::watch_for_job() noexcept {
  size_t watching = watching_.load();
  // A failed exchange reloads `watching`, so the limit is checked again before each retry.
  do {
    if (watching >= most_watching_) return;
  } while (!watching_.compare_exchange_weak(watching, watching + 1));
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  for (unsigned i = 1; queued_.load(std::memory_order_relaxed) == 0; ++i) {
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
    cpu_relax();
  }
  watching_.fetch_sub(1);
}

void JobPool::work() noexcept {
  bool just_worked = false;
  for (;;) {
    if (just_worked) watch_for_job();
    Job job;
    bool wake_next = false;
    {
      std::unique_lock lock(mutex_);
      while (!stopping_ && queue_.empty()) {
        ++sleeping_;
        ready_.wait(lock);
        --sleeping_;
        waking_ = false;
      }
      // Checked before the queue, so a stopping pool leaves its remaining jobs unrun.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1);
      if (!queue_.empty()) wake_next = claim_wake_up();
    }
    if (wake_next) ready_.notify_one();
    job();
    just_worked = true;
  }
}

JobPool& process_job_pool() {
  // With 8 usable processors 4 workers may watch; with 1 the division gives 0, which the
  // constructor raises to 1.
  static NoDestructor<JobPool> pool(online_processor_count(), usable_processor_count() / 2);
  return pool.get();
}

}  // namespace engine
