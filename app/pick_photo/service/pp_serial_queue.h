// Handles one connection's messages one after another, in the order they came, even though each handling
// waits for the database: a later message never overtakes an earlier one (stars 3 then 0 ends at 0). At
// most 256 wait; beyond that the caller closes the connection. Single-threaded.
#pragma once

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>

#include "app_export.h"

class APP_EXPORT PpSerialQueue {
 public:
  static constexpr std::size_t kMaxWaiting = 256;
  using Job = std::function<QCoro::Task<>()>;

  PpSerialQueue();
  ~PpSerialQueue();
  PpSerialQueue(const PpSerialQueue&) = delete;
  PpSerialQueue& operator=(const PpSerialQueue&) = delete;

  // False, and nothing queued, when kMaxWaiting jobs already wait. A job's exception is logged and the next
  // one runs.
  bool push(Job job);
  std::size_t waiting() const { return _state->jobs.size(); }
  bool running() const { return _state->running; }

 private:
  struct State {
    std::deque<Job> jobs;
    bool running = false;
    bool closed = false;
  };
  // Holds the state, so that a queue destroyed while a job waits ends the run safely.
  static QCoro::Task<> drain(std::shared_ptr<State> state);

  std::shared_ptr<State> _state;
};
