// Held engine results: a streaming job leaves its result in an engine slot and a later call takes it. Two
// jobs of one slot that overlap would take each other's result, so a caller holds the slot's lock from the
// start of its stream to the end of its take. The lock is asynchronous (a waiter is a suspended coroutine,
// the event loop keeps running) and hands itself to waiters in arrival order. UI thread only.
#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstddef>
#include <deque>

#include "app_export.h"

class APP_EXPORT EngineHeldResultLock {
 public:
  // Owns the lock while alive; moving hands the ownership on.
  class APP_EXPORT Guard {
   public:
    Guard() = default;
    explicit Guard(EngineHeldResultLock* lock) : _lock(lock) {}
    Guard(Guard&& other) noexcept : _lock(std::exchange(other._lock, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }
    bool ownsLock() const { return _lock != nullptr; }
    void release();

   private:
    EngineHeldResultLock* _lock = nullptr;
  };

  EngineHeldResultLock() = default;
  EngineHeldResultLock(const EngineHeldResultLock&) = delete;
  EngineHeldResultLock& operator=(const EngineHeldResultLock&) = delete;

  // Completes at once when the lock is free, else when every earlier holder has released it.
  QCoro::Task<Guard> acquire();
  bool isHeld() const { return _held; }
  std::size_t waiting() const { return _waiters.size(); }

 private:
  struct Awaiter {
    EngineHeldResultLock* lock;
    bool await_ready() const noexcept { return !lock->_held; }
    void await_suspend(std::coroutine_handle<> waiter) { lock->_waiters.push_back(waiter); }
    void await_resume() noexcept { lock->_held = true; }
  };
  void unlock();

  bool _held = false;
  std::deque<std::coroutine_handle<>> _waiters;
};

// The engine's held-result slots: one lock each. The preview slot's lock also covers the jobs whose results
// the engine holds one at a time beside it (the import batch, clustering, the eye batches), so those never
// overlap either.
enum class EngineHeldSlot { preview, exportBatch };

class APP_EXPORT EngineHeldResultLocks {
 public:
  EngineHeldResultLock& forSlot(EngineHeldSlot slot) {
    return slot == EngineHeldSlot::preview ? _preview : _exportBatch;
  }

 private:
  EngineHeldResultLock _preview;
  EngineHeldResultLock _exportBatch;
};
