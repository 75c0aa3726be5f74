// Keeps the coroutines nobody waits for (work started by an object that is going away) until they end, so the
// launcher can let them finish before it frees the services they use, and none is left suspended at exit.
#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

#include "app_export.h"

class QEventLoop;

class APP_EXPORT DetachedTasks {
 public:
  DetachedTasks() : _state(std::make_shared<State>()) {}
  DetachedTasks(const DetachedTasks&) = delete;
  DetachedTasks& operator=(const DetachedTasks&) = delete;

  // Keeps `task` until it ends; what it throws is logged and dropped.
  void keep(QCoro::Task<> task);
  int running() const { return _state->running; }
  // Runs the event loop until every kept task ended or `limit` passed; false when some are still running.
  bool drain(std::chrono::milliseconds limit);

 private:
  // Shared with the followers, so a task that ends after its holder has gone touches nothing freed.
  struct State {
    int running = 0;
    QEventLoop* draining = nullptr;  // the loop `drain` runs, while it runs
  };
  static QCoro::Task<> follow(std::shared_ptr<State> state, QCoro::Task<> task);

  std::shared_ptr<State> _state;
};
