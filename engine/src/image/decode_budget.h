// A process-wide budget that bounds how much large-image decoding runs at once.
//
// Callers book units (the face avatar paths book pixels) before a decode and give them back after it;
// a booking that does not fit waits until releases make room.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace engine {

inline constexpr uint64_t kDecodeBudgetCapacity = 200'000'000;

class DecodeBudget {
 public:
  // on_wait runs under the lock each time a booking starts to wait (a seam for tests).
  explicit DecodeBudget(uint64_t capacity = kDecodeBudgetCapacity, std::function<void()> on_wait = {});

  // Books min(request, capacity) units, waiting while they do not fit; returns the booked amount.
  uint64_t acquire(uint64_t request);
  // Gives back units (never below zero in use) and wakes every waiter.
  void release(uint64_t granted);
  uint64_t in_use() const;

 private:
  const uint64_t capacity_;
  std::function<void()> on_wait_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  uint64_t in_use_ = 0;
};

// The engine's one budget of 200,000,000 units.
DecodeBudget& process_decode_budget();
uint64_t acquire_decode_budget(uint64_t request);
void release_decode_budget(uint64_t granted);

// Books on construction and gives back on destruction, so every way out releases.
class DecodeBudgetGrant {
 public:
  explicit DecodeBudgetGrant(uint64_t request, DecodeBudget& budget = process_decode_budget());
  ~DecodeBudgetGrant();
  DecodeBudgetGrant(const DecodeBudgetGrant&) = delete;
  DecodeBudgetGrant& operator=(const DecodeBudgetGrant&) = delete;

  uint64_t amount() const { return amount_; }

 private:
  DecodeBudget& budget_;
  uint64_t amount_;
};

}  // namespace engine
