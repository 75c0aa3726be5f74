// A value behind a mutex that remembers when a holder failed while holding it.
//
// A holder that leaves through an exception may have left the value half-updated. Later holders learn
// this from their guard and decide themselves: refuse (a result slot reports the poisoned lock) or log
// and go on (the registries).
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace engine {

template <class T>
class Poisonable {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_at_lock_(other.exceptions_at_lock_),
          was_poisoned_(other.was_poisoned_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() {
      if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_lock_) {
        owner_->poisoned_.store(true, std::memory_order_relaxed);
      }
    }

    // Whether an earlier holder failed while holding the value.
    bool poisoned() const { return was_poisoned_; }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class Poisonable;
    explicit Guard(Poisonable& owner)
        : owner_(&owner),
          lock_(owner.mutex_),
          exceptions_at_lock_(std::uncaught_exceptions()),
          was_poisoned_(owner.poisoned_.load(std::memory_order_relaxed)) {}

    Poisonable* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_lock_;
    bool was_poisoned_;
  };

  template <class... Args>
  explicit Poisonable(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Poisonable(const Poisonable&) = delete;
  Poisonable& operator=(const Poisonable&) = delete;

  Guard lock() { return Guard(*this); }

  bool poisoned() const { return poisoned_.load(std::memory_order_relaxed); }
  void clear_poison() { poisoned_.store(false, std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

}  // namespace engine
