#include "face/detection/growing_pool_runs.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {
namespace {

// The queue of one run: the runs queued, the next to hand out, how many are going, and the lowest faulting
// run with its fault.
class RunQueue final : public GrowingRuns {
 public:
  explicit RunQueue(size_t count) : count_(count) {}

  size_t add(size_t count) override {
    size_t first = 0;
    {
      const std::lock_guard lock(mutex_);
      first = count_;
      count_ += count;
    }
    changed_.notify_all();
    return first;
  }

  // The next run to go, once there is one; nothing once none is left and none going can queue more, or after
  // a fault.
  std::optional<size_t> claim() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return fault_ != nullptr || next_ < count_ || going_ == 0; });
    if (fault_ != nullptr || next_ >= count_) return std::nullopt;
    ++going_;
    return next_++;
  }

  void finished() {
    {
      const std::lock_guard lock(mutex_);
      --going_;
    }
    changed_.notify_all();
  }

  void failed(size_t i, std::exception_ptr fault) {
    {
      const std::lock_guard lock(mutex_);
      --going_;
      if (fault_ == nullptr || i < fault_index_) {
        fault_ = std::move(fault);
        fault_index_ = i;
      }
    }
    changed_.notify_all();
  }

  // Read once every thread has finished.
  std::exception_ptr fault() const { return fault_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t count_;
  size_t next_ = 0;
  size_t going_ = 0;
  std::exception_ptr fault_;
  size_t fault_index_ = 0;
};

void run_from(RunQueue& queue, const SlotModel& session,
              const std::function<void(size_t, const SlotModel&, GrowingRuns&)>& work) {
  while (const std::optional<size_t> i = queue.claim()) {
    try {
      work(*i, session, queue);
    } catch (...) {
      queue.failed(*i, std::current_exception());
      return;
    }
    queue.finished();
  }
}

}  // namespace

void run_growing_on_pool(const DetectorSessionPool& pool, const SlotModel& fallback, size_t count,
                         const std::function<void(size_t, const SlotModel&, GrowingRuns&)>& work) {
  RunQueue queue(count);
  if (pool.size() <= 1) {
    run_from(queue, pool.empty() ? fallback : *pool.front(), work);
  } else {
    std::vector<std::jthread> sessions;
    sessions.reserve(pool.size());
    for (const auto& session : pool) {
      sessions.emplace_back([&queue, &work, &session = *session] { run_from(queue, session, work); });
    }
  }
  if (const std::exception_ptr fault = queue.fault()) std::rethrow_exception(fault);
}

}  // namespace engine
