#include "bridge_client/engine_held_result_lock.h"

#include <utility>

EngineHeldResultLock::Guard& EngineHeldResultLock::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    _lock = std::exchange(other._lock, nullptr);
  }
  return *this;
}

void EngineHeldResultLock::Guard::release() {
  if (EngineHeldResultLock* lock = std::exchange(_lock, nullptr)) lock->unlock();
}

QCoro::Task<EngineHeldResultLock::Guard> EngineHeldResultLock::acquire() {
  co_await Awaiter{this};
  co_return Guard(this);
}

void EngineHeldResultLock::unlock() {
  _held = false;
  if (_waiters.empty()) return;
  // The first waiter takes the lock before anyone else can; it runs until its next suspension.
  const std::coroutine_handle<> next = _waiters.front();
  _waiters.pop_front();
  next.resume();
}
