/*
 * Counts running coroutines in a state block shared with one follower per task, and can spin an
 * event loop until that count reaches zero.
 */
#include "utils/detached_tasks.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

void DetachedTasks::keep(QCoro::Task<> task) {
  // Counted before the follower starts, since a QCoro task runs at once and may finish, and count
  // down again, inside the call below.
  ++_state->running;
  // The follower's frame frees itself once it ends; it owns `task`'s frame until then.
  follow(_state, std::move(task));
}

QCoro::Task<> DetachedTasks::follow(std::shared_ptr<State> state, QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const std::exception& error) {
    qWarning().noquote() << "[TASKS] a detached task failed:" << QString::fromUtf8(error.what());
  }
  --state->running;
  if (state->running == 0 && state->draining != nullptr) state->draining->quit();
}

bool DetachedTasks::drain(std::chrono::milliseconds limit) {
  // A call made while another drain is running returns at once, so the outer loop's pointer is not
  // overwritten.
  if (_state->running == 0 || _state->draining != nullptr) return _state->running == 0;
  QEventLoop loop;
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  _state->draining = &loop;
  loop.exec();
  _state->draining = nullptr;
  return _state->running == 0;
}
