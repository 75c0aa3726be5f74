#include "utils/running_work.h"

WorkTicket::WorkTicket(std::shared_ptr<State> state) : _state(std::move(state)) { ++_state->tickets; }

WorkTicket::WorkTicket(const WorkTicket& other) : _state(other._state) {
  if (_state) ++_state->tickets;
}

WorkTicket& WorkTicket::operator=(const WorkTicket& other) {
  if (this == &other) return *this;
  drop();
  _state = other._state;
  if (_state) ++_state->tickets;
  return *this;
}

WorkTicket& WorkTicket::operator=(WorkTicket&& other) noexcept {
  if (this == &other) return *this;
  drop();
  _state = std::move(other._state);
  return *this;
}

WorkTicket::~WorkTicket() { drop(); }

WorkTicket::operator bool() const { return ownerAlive() && !_state->closed; }

bool WorkTicket::ownerAlive() const { return _state && _state->owner != nullptr; }

void WorkTicket::drop() {
  if (!_state) return;
  const std::shared_ptr<State> state = std::move(_state);
  if (--state->tickets == 0 && state->deleteWhenIdle && state->owner != nullptr) state->owner->deleteLater();
}

RunningWork::RunningWork(QObject& owner) : _state(std::make_shared<WorkTicket::State>()) { _state->owner = &owner; }

RunningWork::~RunningWork() {
  _state->owner = nullptr;
  _state->closed = true;
}

WorkTicket RunningWork::ticket() { return WorkTicket(_state); }

bool RunningWork::deleteOwnerWhenIdle() {
  _state->closed = true;
  if (_state->tickets == 0) return false;
  _state->deleteWhenIdle = true;
  return true;
}
