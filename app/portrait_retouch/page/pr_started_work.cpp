/*
 * Keeps started coroutines in a list that a new start prunes of finished ones and idle() empties
 * from the front.
 */
#include "portrait_retouch/page/pr_started_work.h"

void PrStartedWork::start(QCoro::Task<> task) {
  std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
  _pending.push_back(std::move(task));
}

void PrStartedWork::afterFrame(std::function<void()> action) {
  _frameTimers.push_back(_clock->singleShot(0, std::move(action)));
}

QCoro::Task<> PrStartedWork::idle() {
  while (!_pending.empty()) {
    // Taken out before the wait, since start() may change the list meanwhile.
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
}
