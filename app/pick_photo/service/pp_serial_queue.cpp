/*
 * Runs queued jobs through one drain coroutine, which push starts when none is running and which
 * ends once the shared state is empty or closed.
 */
#include "pick_photo/service/pp_serial_queue.h"

#include <QDebug>

#include <exception>

PpSerialQueue::PpSerialQueue() : _state(std::make_shared<State>()) {}

PpSerialQueue::~PpSerialQueue() {
  // The job under way ends; none after it starts.
  _state->closed = true;
  _state->jobs.clear();
}

bool PpSerialQueue::push(Job job) {
  // The job under way has left the deque, so 256 can wait besides it.
  if (_state->jobs.size() >= kMaxWaiting) return false;
  _state->jobs.push_back(std::move(job));
  if (!_state->running) drain(_state);
  return true;
}

QCoro::Task<> PpSerialQueue::drain(std::shared_ptr<State> state) {
  state->running = true;
  while (!state->closed && !state->jobs.empty()) {
    // Kept in the coroutine's frame, so the job's captures outlive its waits.
    Job job = std::move(state->jobs.front());
    state->jobs.pop_front();
    try {
      co_await job();
    } catch (const std::exception& error) {
      qWarning().noquote() << "[PickServer] 消息处理异常:" << error.what();
    }
  }
  state->running = false;
}
