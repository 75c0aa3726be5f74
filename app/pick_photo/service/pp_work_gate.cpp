#include "pick_photo/service/pp_work_gate.h"

#include <QThread>

#include <algorithm>

PpWorkGate::Slot& PpWorkGate::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    if (const auto gate = _gate.lock()) (*gate)->release();
    _gate = std::exchange(other._gate, {});
  }
  return *this;
}

PpWorkGate::Slot::~Slot() {
  if (const auto gate = _gate.lock()) (*gate)->release();
}

PpWorkGate::PpWorkGate(int running, int waiting)
    : _maxRunning(std::max(1, running)), _maxWaiting(std::max(0, waiting)), _self(std::make_shared<PpWorkGate*>(this)) {}

PpWorkGate::~PpWorkGate() {
  _self.reset();
  // Whoever still waits goes on, without a bound: the gate's owner is closing.
  for (const auto& waiter : std::exchange(_waiters, {})) SharedCompletion::completeLater(waiter);
}

std::unique_ptr<PpWorkGate> PpWorkGate::forEngineCalls() {
  return std::make_unique<PpWorkGate>(std::max(2, QThread::idealThreadCount() / 2), 256);
}

QCoro::Task<std::optional<PpWorkGate::Slot>> PpWorkGate::enter() {
  if (_running < _maxRunning && _waiters.empty()) {
    ++_running;
    co_return Slot(_self);
  }
  if (waiting() >= _maxWaiting) co_return std::nullopt;
  auto turn = std::make_shared<SharedCompletion>();
  _waiters.push_back(turn);
  const std::weak_ptr<PpWorkGate*> self = _self;
  co_await SharedCompletion::wait(turn);
  // The releasing slot handed its place over, so the running count already holds this one.
  co_return Slot(self);
}

void PpWorkGate::release() {
  if (_waiters.empty()) {
    --_running;
    return;
  }
  // Resumed from the event loop: the releasing slot may be ending inside the work it guarded.
  SharedCompletion::completeLater(_waiters.front());
  _waiters.pop_front();
}
