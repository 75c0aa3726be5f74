#include "face/detection/ordered_pool_runs.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {
namespace {

// The shared state of one ordered run: which i is handed out next, which are produced, how far the caller has
// consumed, and the lowest faulting i with its fault.
class OrderedRuns {
 public:
  OrderedRuns(size_t count, size_t ahead) : produced_(count, false), ahead_(std::max<size_t>(1, ahead)) {}

  // The next i to produce, once fewer than `ahead` are held; nothing when all are handed out or the run stops.
  std::optional<size_t> claim() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopped() || next_ >= produced_.size() || next_ < consumed_ + ahead_; });
    if (stopped() || next_ >= produced_.size()) return std::nullopt;
    return next_++;
  }

  void mark_produced(size_t i) {
    {
      const std::lock_guard lock(mutex_);
      produced_[i] = true;
    }
    ready_.notify_all();
  }

  void mark_failed(size_t i, std::exception_ptr fault) {
    {
      const std::lock_guard lock(mutex_);
      if (!fault_ || i < fault_index_) {
        fault_ = std::move(fault);
        fault_index_ = i;
      }
    }
    wake_all();
  }

  // True once `i` is produced; false when a run at or below `i` failed or the run was stopped.
  bool wait_produced(size_t i) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return produced_[i] || halted_ || (fault_ && fault_index_ <= i); });
    return produced_[i] && !halted_;
  }

  void mark_consumed(size_t i) {
    {
      const std::lock_guard lock(mutex_);
      consumed_ = i + 1;
    }
    room_.notify_all();
  }

  // No run starts after this; the caller stops consuming.
  void halt() {
    {
      const std::lock_guard lock(mutex_);
      halted_ = true;
    }
    wake_all();
  }

  // Read once the sessions' threads have finished.
  std::exception_ptr fault() const { return fault_; }

 private:
  bool stopped() const { return halted_ || fault_ != nullptr; }
  void wake_all() {
    room_.notify_all();
    ready_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable room_;
  std::condition_variable ready_;
  std::vector<bool> produced_;
  const size_t ahead_;
  size_t next_ = 0;
  size_t consumed_ = 0;
  bool halted_ = false;
  std::exception_ptr fault_;
  size_t fault_index_ = 0;
};

// Halts the run when the caller's part ends, however it ends, before the sessions' threads are joined.
class HaltOnExit {
 public:
  explicit HaltOnExit(OrderedRuns& runs) : runs_(runs) {}
  HaltOnExit(const HaltOnExit&) = delete;
  HaltOnExit& operator=(const HaltOnExit&) = delete;
  ~HaltOnExit() { runs_.halt(); }

 private:
  OrderedRuns& runs_;
};

void produce_on(OrderedRuns& runs, const SlotModel& session,
                const std::function<void(size_t, const SlotModel&)>& produce) {
  while (const std::optional<size_t> i = runs.claim()) {
    try {
      produce(*i, session);
    } catch (...) {
      runs.mark_failed(*i, std::current_exception());
      return;
    }
    runs.mark_produced(*i);
  }
}

}  // namespace

void run_on_pool_in_order(const DetectorSessionPool& pool, const SlotModel& fallback, size_t count, size_t ahead,
                          const std::function<void(size_t, const SlotModel&)>& produce,
                          const std::function<void(size_t)>& consume) {
  if (pool.empty()) {
    for (size_t i = 0; i < count; ++i) {
      produce(i, fallback);
      consume(i);
    }
    return;
  }
  if (count == 0) return;
  OrderedRuns runs(count, ahead);
  std::exception_ptr consume_fault;
  {
    std::vector<std::jthread> sessions;
    const HaltOnExit halt_before_join(runs);
    const size_t threads = std::min(pool.size(), count);
    sessions.reserve(threads);
    for (size_t t = 0; t < threads; ++t) {
      sessions.emplace_back([&runs, &produce, &session = *pool[t]] { produce_on(runs, session, produce); });
    }
    try {
      for (size_t i = 0; i < count && runs.wait_produced(i); ++i) {
        consume(i);
        runs.mark_consumed(i);
      }
    } catch (...) {
      consume_fault = std::current_exception();
    }
  }
  if (consume_fault) std::rethrow_exception(consume_fault);
  if (const std::exception_ptr fault = runs.fault()) std::rethrow_exception(fault);
}

}  // namespace engine
