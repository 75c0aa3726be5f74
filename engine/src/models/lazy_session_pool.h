// Sessions opened by a given opener when they are first asked for, so that a job that never needs them opens
// nothing; callers asking while they open wait for them. Safe to share between threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>

namespace engine {

// `Pool` is a container of sessions (anything with size()).
template <typename Pool>
class LazySessionPool {
 public:
  explicit LazySessionPool(std::function<Pool()> open) : open_(std::move(open)) {}

  const Pool& sessions() {
    std::call_once(opened_, [this] {
      sessions_ = open_();
      opened_count_.store(sessions_.size());
    });
    return sessions_;
  }

  // How many sessions it opened; 0 while nobody has asked for them.
  size_t opened_count() const { return opened_count_.load(); }

 private:
  std::function<Pool()> open_;
  std::once_flag opened_;
  Pool sessions_;
  std::atomic<size_t> opened_count_{0};
};

}  // namespace engine
