// The queues of the recognition workers: a bounded job queue shared by several receiving workers, and an
// unbounded result queue they all send to.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace engine {

// Waiting jobs per call: eight per recogniser, at most 64, never fewer than the recognisers.
constexpr size_t rec_job_queue_capacity(size_t recognizers) {
  const size_t bounded = recognizers * 8 < 64 ? recognizers * 8 : 64;
  return bounded > recognizers ? bounded : recognizers;
}

template <class T>
class RecJobQueue {
 public:
  RecJobQueue(size_t capacity, size_t receivers) : capacity_(capacity), receivers_(receivers) {}

  // Waits while full. False when every receiver is gone: the job cannot be taken any more.
  bool send(T job) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return items_.size() < capacity_ || receivers_ == 0; });
    if (receivers_ == 0) return false;
    items_.push_back(std::move(job));
    ready_.notify_one();
    return true;
  }

  // False when full or without receivers; never waits.
  bool try_send(T job) {
    std::lock_guard lock(mutex_);
    if (items_.size() >= capacity_ || receivers_ == 0) return false;
    items_.push_back(std::move(job));
    ready_.notify_one();
    return true;
  }

  // The next job; nothing once the sender closed the queue and it is empty.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    T job = std::move(items_.front());
    items_.pop_front();
    room_.notify_one();
    return job;
  }

  // No more jobs will come.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  // A receiver ended; the last one frees a sender waiting for room.
  void drop_receiver() {
    std::lock_guard lock(mutex_);
    if (receivers_ > 0) --receivers_;
    room_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<T> items_;
  size_t capacity_;
  size_t receivers_;
  bool closed_ = false;
};

template <class T>
class RecResultQueue {
 public:
  void send(T result) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(result));
  }
  // What was sent, in sending order; call once every sender has ended.
  std::deque<T> drain() {
    std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
  }

 private:
  std::mutex mutex_;
  std::deque<T> items_;
};

}  // namespace engine
