// Keeps the coroutines nobody waits for (work started by an object that is going away) until they end, so the
// launcher can let them finish before it frees the services they use, and none is left suspended at exit.
#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

#include "app_export.h"

class QEventLoop;

class APP_EXPORT DetachedTasks {
 public:
  DetachedTasks() = default;
  DetachedTasks(const DetachedTasks&) = delete;
  DetachedTasks& operator=(const DetachedTasks&) = delete;

  // Keeps `task` until it ends; what it throws is logged and dropped.
  void keep(QCoro::Task<> task);
  int running() const { return _running; }
  // Runs the event loop until every kept task ended or `limit` passed; false when some are still running.
  bool drain(std::chrono::milliseconds limit);

 private:
  QCoro::Task<> follow(QCoro::Task<> task);

  int _running = 0;
  QEventLoop* _draining = nullptr;  // the loop `drain` runs, while it runs
};

// The process's one holder, drained by the launcher before it frees its services.
APP_EXPORT DetachedTasks& detachedTasks();
