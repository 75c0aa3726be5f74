// The one thread on which the app's SQLite work runs. Jobs run one at a time in the order they were
// submitted; the caller awaits the outcome on its own thread (which must run an event loop).
#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "app_export.h"
#include "data/database_job_outcome.h"

class APP_EXPORT DatabaseThread {
 public:
  DatabaseThread();
  // Runs the jobs already submitted, then stops the thread.
  ~DatabaseThread();
  DatabaseThread(const DatabaseThread&) = delete;
  DatabaseThread& operator=(const DatabaseThread&) = delete;

  bool isCurrentThread() const { return QThread::currentThread() == &_thread; }
  // No job queued or running. A job's result is handed to its awaiters before the job counts as done.
  bool idle() const { return _unfinishedJobs->load() == 0; }

  // Queues `job`; the future carries its result or its exception. The future may be awaited by several
  // callers.
  template <class F>
  auto submit(F job) -> QFuture<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    post([promise, job = std::make_shared<F>(std::move(job))] {
      try {
        if constexpr (std::is_void_v<R>) {
          (*job)();
        } else {
          promise->addResult((*job)());
        }
      } catch (...) {
        promise->setException(std::current_exception());  // rethrown to whoever awaits the future
      }
      promise->finish();
    });
    return future;
  }

  // Awaits `job` run as submit runs it. Hand it over as a temporary from a coroutine: a named lambda kept
  // across a co_await lives in the caller's coroutine frame, where its type is refused (GCC's
  // -Wsubobject-linkage in unity batches). For the same reason run itself is no coroutine.
  // The result travels beside one untyped future (database_job_outcome.h).
  template <class F>
  auto run(F job) -> QCoro::Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto outcome = std::make_shared<DatabaseJobOutcome<R>>();
    QFuture<void> done = submitUntyped([outcome, job = std::move(job)]() mutable { outcome->capture(job); });
    return awaitOutcome(std::move(done), std::move(outcome));
  }

 private:
  template <class R>
  static QCoro::Task<R> awaitOutcome(QFuture<void> done, std::shared_ptr<DatabaseJobOutcome<R>> outcome) {
    co_await done;
    co_return outcome->take();
  }

  // Queues `job`, which throws nothing; the future finishes once it has run.
  QFuture<void> submitUntyped(std::move_only_function<void()> job);
  void post(std::function<void()> job);

  QThread _thread;
  std::unique_ptr<QObject> _worker;
  std::shared_ptr<std::atomic<int>> _unfinishedJobs = std::make_shared<std::atomic<int>>(0);
};
