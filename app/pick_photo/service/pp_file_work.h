// File-system work of the delivery routes (resolving, opening, listing, reading) on a few threads of its
// own, awaited from the UI thread, so that a slow disk or a large folder never holds the event loop.
#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PpFileWork {
 public:
  static constexpr int kThreads = 4;

  PpFileWork() { _pool.setMaxThreadCount(kThreads); }
  // Waits for the work under way.
  ~PpFileWork() { _pool.waitForDone(); }
  PpFileWork(const PpFileWork&) = delete;
  PpFileWork& operator=(const PpFileWork&) = delete;

  // `work` runs on a worker and must not touch UI-thread objects; its result may be move-only. Type-erased,
  // so that the coroutine frame holds no lambda type of the caller's file.
  template <class Result>
  QCoro::Task<Result> run(std::function<Result()> work) {
    auto result = std::make_shared<std::optional<Result>>();
    QFuture<void> done = QtConcurrent::run(&_pool, [result, work = std::move(work)]() mutable { result->emplace(work()); });
    co_await done;
    co_return std::move(**result);
  }

 private:
  QThreadPool _pool;
};
