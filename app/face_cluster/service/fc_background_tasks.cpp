/*
 * Counts detached coroutines in a state object that each tracking coroutine shares, so the count
 * and the idle waiters outlast the object that started the work.
 */
#include "face_cluster/service/fc_background_tasks.h"

#include <QDebug>

#include <exception>
#include <vector>

#include "utils/shared_completion.h"

struct FcBackgroundTasks::State {
  int running = 0;
  std::vector<std::shared_ptr<SharedCompletion>> idleWaiters;
};

FcBackgroundTasks::FcBackgroundTasks() : _state(std::make_shared<State>()) {}

void FcBackgroundTasks::start(QCoro::Task<> task) {
  // Counted before tracking begins, because a task that never suspends finishes inside the track
  // call.
  ++_state->running;
  track(std::move(task), _state);  // detached: the tracking coroutine owns the task until it ends
}

int FcBackgroundTasks::running() const { return _state->running; }

QCoro::Task<> FcBackgroundTasks::idle() const {
  if (_state->running == 0) co_return;
  auto completion = std::make_shared<SharedCompletion>();
  _state->idleWaiters.push_back(completion);
  co_await SharedCompletion::wait(completion);
}

QCoro::Task<> FcBackgroundTasks::track(QCoro::Task<> task, std::shared_ptr<State> state) {
  try {
    co_await task;
  } catch (const std::exception& error) {
    qWarning().noquote() << "background task failed:" << error.what();
  }
  if (--state->running > 0) co_return;
  // The list is emptied first, so a waiter that resumes and calls idle again does not change the
  // vector being looped over.
  const auto waiters = std::exchange(state->idleWaiters, {});
  for (const auto& waiter : waiters) waiter->complete();
}
