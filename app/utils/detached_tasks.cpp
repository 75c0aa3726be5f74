#include "utils/detached_tasks.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

void DetachedTasks::keep(QCoro::Task<> task) {
  ++_running;
  // The follower's frame frees itself once it ends; it owns `task`'s frame until then.
  follow(std::move(task));
}

QCoro::Task<> DetachedTasks::follow(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const std::exception& error) {
    qWarning().noquote() << "[TASKS] a detached task failed:" << QString::fromUtf8(error.what());
  }
  --_running;
  if (_running == 0 && _draining != nullptr) _draining->quit();
}

bool DetachedTasks::drain(std::chrono::milliseconds limit) {
  if (_running == 0 || _draining != nullptr) return _running == 0;
  QEventLoop loop;
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  _draining = &loop;
  loop.exec();
  _draining = nullptr;
  return _running == 0;
}

DetachedTasks& detachedTasks() {
  static DetachedTasks tasks;
  return tasks;
}
