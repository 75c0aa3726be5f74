// Keeps an object allocated while its coroutines run. Each run holds a WorkTicket across its waits; closing
// the object turns every ticket false, so a run stops at its next check, and an object handed over for
// deletion while tickets are out is deleted on the event loop once the last one is gone.
#pragma once

#include <QObject>

#include <memory>

#include "app_export.h"

class APP_EXPORT WorkTicket {
 public:
  WorkTicket() = default;
  WorkTicket(const WorkTicket& other);
  WorkTicket& operator=(const WorkTicket& other);
  WorkTicket(WorkTicket&& other) noexcept = default;
  WorkTicket& operator=(WorkTicket&& other) noexcept;
  ~WorkTicket();

  // True while the object is open: a run goes on only then.
  explicit operator bool() const;
  // True while the object is allocated, closed or not: work that must not stop halfway may go on.
  bool ownerAlive() const;

  struct State {
    QObject* owner = nullptr;  // null once the object is being destroyed
    int tickets = 0;
    bool closed = false;
    bool deleteWhenIdle = false;
  };

 private:
  friend class RunningWork;
  explicit WorkTicket(std::shared_ptr<State> state);
  void drop();

  std::shared_ptr<State> _state;
};

class APP_EXPORT RunningWork {
 public:
  explicit RunningWork(QObject& owner);
  ~RunningWork();
  RunningWork(const RunningWork&) = delete;
  RunningWork& operator=(const RunningWork&) = delete;

  WorkTicket ticket();
  void close() { _state->closed = true; }
  bool isClosed() const { return _state->closed; }
  bool isIdle() const { return _state->tickets == 0; }
  // Called instead of deleting the owner: false when nothing runs (the caller deletes it now); true when
  // the owner was kept and deletes itself after its last run.
  bool deleteOwnerWhenIdle();

 private:
  std::shared_ptr<WorkTicket::State> _state;
};
