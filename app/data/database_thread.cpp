#include "data/database_thread.h"

DatabaseThread::DatabaseThread() : _worker(std::make_unique<QObject>()) {
  _thread.setObjectName(QStringLiteral("database"));
  _worker->moveToThread(&_thread);
  _thread.start();
}

DatabaseThread::~DatabaseThread() {
  // quit() is queued behind the jobs already posted, so they all run before the thread ends.
  QMetaObject::invokeMethod(_worker.get(), [this] { _thread.quit(); }, Qt::QueuedConnection);
  _thread.wait();
}

void DatabaseThread::post(std::function<void()> job) {
  QMetaObject::invokeMethod(_worker.get(), std::move(job), Qt::QueuedConnection);
}
