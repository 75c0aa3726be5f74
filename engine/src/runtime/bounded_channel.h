// A bounded first-in-first-out channel between many sending threads and one receiver.
//
// Senders are shared handles: when the last one goes, the receiver sees the channel closed once it has
// taken everything sent before. When the receiver goes, a send finds the channel closed and drops its
// value instead of waiting for room that will never come.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <tbb/concurrent_queue.h>

namespace engine {

template <class T>
class ChannelReceiver;

namespace channel_detail {

template <class T>
struct Shared {
  explicit Shared(size_t capacity) { queue.set_capacity(static_cast<std::ptrdiff_t>(capacity)); }

  // Empty: the end marker that the last sender leaves.
  tbb::concurrent_bounded_queue<std::optional<T>> queue;
  std::atomic<bool> receiver_gone{false};
  std::atomic<size_t> sends_in_flight{0};

  // False when the receiver is gone; the value is then dropped.
  bool push(std::optional<T>&& item) {
    sends_in_flight.fetch_add(1);
    bool delivered = false;
    if (!receiver_gone.load()) {
      try {
        queue.push(std::move(item));
        delivered = true;
      } catch (const tbb::user_abort&) {
        // The receiver went while this send waited for room.
      }
    }
    sends_in_flight.fetch_sub(1);
    return delivered;
  }

  // Frees every send that waits, or is about to wait, for room that the gone receiver will never make.
  void close_receiving_side() {
    receiver_gone.store(true);
    std::optional<T> dropped;
    while (sends_in_flight.load() != 0) {
      queue.abort();
      while (queue.try_pop(dropped)) {
      }
      std::this_thread::yield();
    }
  }
};

template <class T>
struct SenderCount {
  explicit SenderCount(std::shared_ptr<Shared<T>> channel) : shared(std::move(channel)) {}
  ~SenderCount() { shared->push(std::nullopt); }
  SenderCount(const SenderCount&) = delete;
  SenderCount& operator=(const SenderCount&) = delete;
  std::shared_ptr<Shared<T>> shared;
};

}  // namespace channel_detail

template <class T>
class ChannelSender {
 public:
  ChannelSender() = default;

  // Blocks while the channel is full. False when the receiver is gone (the value is dropped).
  bool send(T value) const { return sender_ && sender_->shared->push(std::optional<T>(std::move(value))); }
  // This handle no longer counts as a sender.
  void reset() { sender_.reset(); }

 private:
  template <class U>
  friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_bounded_channel(size_t capacity);
  explicit ChannelSender(std::shared_ptr<channel_detail::SenderCount<T>> sender) : sender_(std::move(sender)) {}

  std::shared_ptr<channel_detail::SenderCount<T>> sender_;
};

template <class T>
class ChannelReceiver {
 public:
  ChannelReceiver() = default;
  ~ChannelReceiver() { close(); }
  ChannelReceiver(ChannelReceiver&& other) noexcept = default;
  ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
    close();
    shared_ = std::move(other.shared_);
    closed_ = other.closed_;
    return *this;
  }
  ChannelReceiver(const ChannelReceiver&) = delete;
  ChannelReceiver& operator=(const ChannelReceiver&) = delete;

  // The next value, waiting as long as needed; nothing once every sender is gone and all was taken.
  std::optional<T> receive() {
    if (!shared_ || closed_) return std::nullopt;
    std::optional<T> item;
    shared_->queue.pop(item);
    if (!item) closed_ = true;
    return item;
  }

  // Like receive(), but nothing once about `timeout` has passed without a value; closed() tells a time-out
  // from the end. Polls, so that the caller can look at other conditions between tries.
  std::optional<T> receive_for(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (shared_ && !closed_) {
      std::optional<T> item;
      if (shared_->queue.try_pop(item)) {
        if (!item) closed_ = true;
        return item;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }

  // Every sender is gone and everything sent was taken (or the receiving side was given up).
  bool closed() const { return !shared_ || closed_; }

  // Gives up the receiving side: later and waiting sends drop their values.
  void close() {
    if (!shared_) return;
    shared_->close_receiving_side();
    shared_.reset();
  }

 private:
  template <class U>
  friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_bounded_channel(size_t capacity);
  explicit ChannelReceiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

  std::shared_ptr<channel_detail::Shared<T>> shared_;
  bool closed_ = false;
};

// Capacity at least 1. The sender may be copied to every producer; the receiver belongs to one thread.
template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_bounded_channel(size_t capacity) {
  auto shared = std::make_shared<channel_detail::Shared<T>>(capacity == 0 ? 1 : capacity);
  auto sender = std::make_shared<channel_detail::SenderCount<T>>(shared);
  return {ChannelSender<T>(std::move(sender)), ChannelReceiver<T>(std::move(shared))};
}

}  // namespace engine
