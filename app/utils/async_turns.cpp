#include "utils/async_turns.h"

#include <utility>

AsyncTurns::Turn::Turn(Turn&& other) noexcept
    : _owner(std::exchange(other._owner, nullptr)), _done(std::move(other._done)) {}

AsyncTurns::Turn::~Turn() {
  if (_owner == nullptr) return;
  _owner->_current.reset();
  _done->complete();  // resumes the waiters, of which the first takes the next turn
}

QCoro::Task<AsyncTurns::Turn> AsyncTurns::take() {
  while (_current) co_await SharedCompletion::wait(_current);
  _current = std::make_shared<SharedCompletion>();
  co_return Turn(this, _current);
}
