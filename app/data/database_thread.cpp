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

namespace {

// Counts a job done when it leaves, however it leaves.
class JobDone {
 public:
  explicit JobDone(std::atomic<int>& unfinished) : _unfinished(unfinished) {}
  ~JobDone() { _unfinished.fetch_sub(1); }
  JobDone(const JobDone&) = delete;
  JobDone& operator=(const JobDone&) = delete;

 private:
  std::atomic<int>& _unfinished;
};

}  // namespace

void DatabaseThread::post(std::function<void()> job) {
  _unfinishedJobs->fetch_add(1);
  QMetaObject::invokeMethod(
      _worker.get(),
      [unfinished = _unfinishedJobs, job = std::move(job)] {
        const JobDone done(*unfinished);
        job();
      },
      Qt::QueuedConnection);
}

QFuture<void> DatabaseThread::submitUntyped(std::move_only_function<void()> job) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  post([promise, job = std::make_shared<std::move_only_function<void()>>(std::move(job))] {
    (*job)();
    promise->finish();
  });
  return future;
}
