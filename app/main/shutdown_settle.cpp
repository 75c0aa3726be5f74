#include "main/shutdown_settle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include "bridge_client/bridge_port_registry.h"
#include "utils/detached_tasks.h"

namespace {

constexpr unsigned long kDatabasePollMs = 2;

}  // namespace

void settleAtShutdown(DetachedTasks& tasks, BridgePortRegistry& ports, const std::function<bool()>& databaseIdle,
                      ShutdownSettleLimits limits) {
  if (!tasks.drain(limits.tasks))
    qWarning().noquote() << "[SHUTDOWN]" << tasks.running() << "closing tasks did not end in time; their engine answers are given up";
  QElapsedTimer elapsed;
  elapsed.start();
  int givenUp = 0;
  for (;;) {
    // Delivers what the engine and the database answered; the code that awaited it goes on.
    QCoreApplication::sendPostedEvents();
    const int cancelled = ports.cancelPortsOfCurrentThread();
    givenUp += cancelled;
    if (cancelled == 0 && databaseIdle()) {
      // The database's last answers are posted before it counts as idle: hand them over, and stop when
      // that started nothing new.
      QCoreApplication::sendPostedEvents();
      if (databaseIdle() && ports.cancelPortsOfCurrentThread() == 0) break;
    }
    if (elapsed.elapsed() >= limits.leftovers.count()) {
      qWarning().noquote() << "[SHUTDOWN] the database work left at quitting did not end in time";
      break;
    }
    if (!databaseIdle()) QThread::msleep(kDatabasePollMs);
  }
  if (givenUp > 0) qInfo().noquote() << "[SHUTDOWN]" << givenUp << "engine answers given up";
}
