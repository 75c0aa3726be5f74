/*
 * Keeps a running total of booked units under one mutex and lets a booking sleep on a condition
 * variable until its grant fits. The free functions and the default argument of DecodeBudgetGrant
 * all go to one process-wide instance.
 */
#include "image/decode_budget.h"

#include <algorithm>

#include "runtime/no_destructor.h"

namespace engine {

DecodeBudget::DecodeBudget(uint64_t capacity, std::function<void()> on_wait)
    : capacity_(capacity), on_wait_(std::move(on_wait)) {}

uint64_t DecodeBudget::acquire(uint64_t request) {
  // Without the clamp an oversized request would wait forever. With a capacity of 200, a request
  // of 500 books 200 and starts once in_use_ is 0, so the returned grant, not the request, is what
  // goes back to release.
  const uint64_t grant = std::min(request, capacity_);
  std::unique_lock lock(mutex_);
  while (in_use_ + grant > capacity_) {
    if (on_wait_) on_wait_();
    room_.wait(lock);
  }
  in_use_ += grant;
  return grant;
}

void DecodeBudget::release(uint64_t granted) {
  {
    std::lock_guard lock(mutex_);
    in_use_ -= std::min(granted, in_use_);
  }
  // Waiters need different amounts: waking just one could pick a booking that still does not fit
  // while a smaller one that would fit sleeps on.
  room_.notify_all();
}

uint64_t DecodeBudget::in_use() const {
  std::lock_guard lock(mutex_);
  return in_use_;
}

DecodeBudget& process_decode_budget() {
  static NoDestructor<DecodeBudget> budget;
  return budget.get();
}

uint64_t acquire_decode_budget(uint64_t request) { return process_decode_budget().acquire(request); }

void release_decode_budget(uint64_t granted) { process_decode_budget().release(granted); }

DecodeBudgetGrant::DecodeBudgetGrant(uint64_t request, DecodeBudget& budget)
    : budget_(budget), amount_(budget.acquire(request)) {}

DecodeBudgetGrant::~DecodeBudgetGrant() { budget_.release(amount_); }

}  // namespace engine
