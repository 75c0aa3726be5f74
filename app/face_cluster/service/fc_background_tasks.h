// Work a controller starts without waiting for it (refreshes, preview passes, size filling). The tasks
// keep running when their starter goes away; `idle` lets a caller wait until none is left.
#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"

class APP_EXPORT FcBackgroundTasks {
 public:
  FcBackgroundTasks();

  // Runs the task to its end; a failure escaping it is logged, the task should handle its own.
  void start(QCoro::Task<> task);
  int running() const;
  // Completes once no started task is running (at once when none is).
  QCoro::Task<> idle() const;

 private:
  struct State;
  static QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<State> state);

  std::shared_ptr<State> _state;
};
