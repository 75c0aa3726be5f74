// Marks a flow running while it lives, so that the page's close sees the run; harmless when it outlives
// the flow (a run's frame may).
#pragma once

#include <QObject>
#include <QPointer>

class FcRunningMark {
 public:
  // `running` is a member of `flow`.
  FcRunningMark(QObject& flow, bool& running) : _flow(&flow), _running(&running) { running = true; }
  FcRunningMark(const FcRunningMark&) = delete;
  FcRunningMark& operator=(const FcRunningMark&) = delete;
  ~FcRunningMark() {
    if (_flow) *_running = false;
  }

 private:
  QPointer<QObject> _flow;
  bool* _running;
};
