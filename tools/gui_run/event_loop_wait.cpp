/*
 * Runs a nested event loop and tests a condition on the signals of the thread's event dispatcher,
 * with a single-shot timer as the way out. runTaskToEnd builds on waitUntil by turning a
 * coroutine's end into a flag. waitForQuit has a loop of its own, because an application that
 * quits is its success, while waitUntil reports that as an error.
 */
#include "event_loop_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>

std::expected<void, QString> waitUntil(const std::function<bool()>& done, std::chrono::milliseconds safety,
                                       const QString& what,
                                       const std::function<std::optional<QString>()>& failure) {
  QEventLoop loop;
  std::optional<QString> error;
  bool ended = false;
  // Once `ended` is set, later signals leave the result alone. A failure message short-circuits
  // the test, so `done` is not called in that round.
  const auto check = [&] {
    if (ended) return;
    if (failure) error = failure();
    ended = error.has_value() || done();
    if (ended) loop.quit();
  };
  // A condition that already holds returns here, without a loop or a dispatcher.
  check();
  if (ended) return error ? std::expected<void, QString>(std::unexpected(*error)) : std::expected<void, QString>();

  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return std::unexpected(QStringLiteral("no event dispatcher runs on this thread"));
  // The local loop is the context object, so these connections end with it and cannot call into
  // locals that are gone.
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, check);
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, check);
  QTimer safetyTimer;
  safetyTimer.setSingleShot(true);
  QObject::connect(&safetyTimer, &QTimer::timeout, &loop, [&] {
    if (ended) return;
    ended = true;
    // The time is divided as a floating-point number: 2500 ms reads as 2.5 s.
    error = QStringLiteral("%1: not reached within %2 s").arg(what).arg(safety.count() / 1000.0);
    loop.quit();
  });
  safetyTimer.start(safety);
  const int status = loop.exec();
  // QCoreApplication::exit ends every running loop, this one included.
  if (!ended) return std::unexpected(QStringLiteral("%1: the application quit (status %2)").arg(what).arg(status));
  if (error) return std::unexpected(*error);
  return {};
}

std::expected<void, QString> waitForQuit(const QWidget& window, std::chrono::milliseconds safety, const QString& what) {
  const QPointer<const QWidget> watched(&window);
  // A deleted window clears the guarded pointer, which is tested first, so the hidden check never
  // touches a freed widget.
  const auto gone = [&] { return !watched || !watched->isVisible(); };
  if (gone()) return {};
  QEventLoop loop;
  bool timedOut = false;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return std::unexpected(QStringLiteral("no event dispatcher runs on this thread"));
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
    if (gone()) loop.quit();
  });
  QTimer safetyTimer;
  safetyTimer.setSingleShot(true);
  QObject::connect(&safetyTimer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  safetyTimer.start(safety);
  loop.exec();  // QCoreApplication::exit ends it too
  if (timedOut) return std::unexpected(QStringLiteral("%1: the app did not quit within %2 s").arg(what).arg(safety.count() / 1000.0));
  return {};
}

namespace {

// The outcome of one coroutine; `failure` is set before `ended`, so a wait that sees the end also
// sees the error.
struct WorkEnd {
  bool ended = false;
  std::optional<QString> failure;
};

// Shared with the wait, so that work outliving a timed-out wait writes into nothing freed.
QCoro::Task<> recordEnd(std::function<QCoro::Task<>()> work, std::shared_ptr<WorkEnd> end) {
  try {
    co_await work();
  } catch (const std::exception& error) {
    end->failure = QString::fromUtf8(error.what());
  }
  end->ended = true;
}

}  // namespace

std::expected<void, QString> runTaskToEnd(const std::function<QCoro::Task<>()>& work, std::chrono::milliseconds safety,
                                      const QString& what) {
  const auto end = std::make_shared<WorkEnd>();
  // QCoro tasks start at once: work that never suspends has ended before the first check of the
  // wait. The coroutine holds its own copy of `work` and a share of `end`.
  QCoro::Task<> running = recordEnd(work, end);
  if (auto done = waitUntil([&] { return end->ended; }, safety, what); !done) return done;
  if (end->failure) return std::unexpected(QStringLiteral("%1 failed: %2").arg(what, *end->failure));
  return {};
}
