// A bound on expensive work that the servers start for the network: at most `running` at once and
// `waiting` queued behind them, first come first served; a request beyond both is turned away at once so
// that a flood of requests cannot pile up engine work. Single-threaded: entered on the UI thread.
#pragma once

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>

#include "app_export.h"
#include "utils/shared_completion.h"

class APP_EXPORT PpWorkGate {
 public:
  // Held while the work runs; its end lets the next waiter in.
  class Slot {
   public:
    Slot(Slot&& other) noexcept : _gate(std::exchange(other._gate, {})) {}
    Slot& operator=(Slot&& other) noexcept;
    ~Slot();

   private:
    friend class PpWorkGate;
    explicit Slot(std::weak_ptr<PpWorkGate*> gate) : _gate(std::move(gate)) {}
    std::weak_ptr<PpWorkGate*> _gate;
  };

  PpWorkGate(int running, int waiting);
  ~PpWorkGate();
  PpWorkGate(const PpWorkGate&) = delete;
  PpWorkGate& operator=(const PpWorkGate&) = delete;

  // max(2, cores / 2) at once, 256 waiting.
  static std::unique_ptr<PpWorkGate> forEngineCalls();

  // A slot, after waiting for one when all are taken; none when the queue is full.
  QCoro::Task<std::optional<Slot>> enter();

  int running() const { return _running; }
  int waiting() const { return static_cast<int>(_waiters.size()); }

 private:
  void release();

  const int _maxRunning;
  const int _maxWaiting;
  int _running = 0;
  std::deque<std::shared_ptr<SharedCompletion>> _waiters;
  // Slots outliving the gate find it gone through this.
  std::shared_ptr<PpWorkGate*> _self;
};
