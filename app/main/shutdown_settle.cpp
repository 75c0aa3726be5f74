#include "main/shutdown_settle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "bridge_client/bridge_port_registry.h"
#include "utils/detached_tasks.h"

namespace {

constexpr int kPollMs = 2;

// No database work and no service job of its own is queued or running.
bool workIdle(const ShutdownSettleSteps& steps) {
  return steps.databaseIdle() && (!steps.servicesIdle || steps.servicesIdle());
}

// Runs the event loop until `settled` holds or `limit` passed; false on the limit.
bool runEventsUntil(const std::function<bool()>& settled, std::chrono::milliseconds limit) {
  if (settled()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (settled()) loop.quit();
  });
  poll.start(kPollMs);
  bool timedOut = false;
  QTimer::singleShot(limit, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  loop.exec();
  return !timedOut;
}

// Gives up every answer still awaited and runs the database work that follows, until nothing new starts.
void giveUpEngineAnswers(const ShutdownSettleSteps& steps, std::chrono::milliseconds limit) {
  QElapsedTimer elapsed;
  elapsed.start();
  int givenUp = 0;
  for (;;) {
    // Delivers what the engine and the database answered; the code that awaited it goes on.
    QCoreApplication::sendPostedEvents();
    const int cancelled = steps.ports->cancelPortsOfCurrentThread();
    givenUp += cancelled;
    if (cancelled == 0 && workIdle(steps)) {
      // The database's last answers are posted before it counts as idle: hand them over, and stop when
      // that started nothing new.
      QCoreApplication::sendPostedEvents();
      if (workIdle(steps) && steps.ports->openPortsOfCurrentThread() == 0) break;
    }
    if (elapsed.elapsed() >= limit.count()) {
      qWarning().noquote() << "[SHUTDOWN] the database work left at quitting did not end in time";
      break;
    }
    if (!workIdle(steps)) {
      // A service's job may wait for a timer or another thread's signal, which only the event loop delivers.
      QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
      if (!workIdle(steps)) QThread::msleep(kPollMs);
    }
  }
  if (givenUp > 0) qInfo().noquote() << "[SHUTDOWN]" << givenUp << "engine answers given up";
}

}  // namespace

void settleAtShutdown(const ShutdownSettleSteps& steps, ShutdownSettleLimits limits) {
  const bool ended = runEventsUntil(
      [&] {
        // An answer the engine has posted leaves its port closed before it is read: it is read first.
        QCoreApplication::sendPostedEvents();
        return steps.ports->openPortsOfCurrentThread() == 0 && workIdle(steps);
      },
      limits.running);
  if (!ended) qWarning().noquote() << "[SHUTDOWN] work in flight did not end in time; the pages close all the same";
  if (steps.closePages) steps.closePages();
  if (!steps.tasks->drain(limits.tasks))
    qWarning().noquote() << "[SHUTDOWN]" << steps.tasks->running() << "closing tasks did not end in time; their engine answers are given up";
  giveUpEngineAnswers(steps, limits.leftovers);
}
