#include "event_loop_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

std::expected<void, QString> waitUntil(const std::function<bool()>& done, std::chrono::milliseconds safety,
                                       const QString& what,
                                       const std::function<std::optional<QString>()>& failure) {
  QEventLoop loop;
  std::optional<QString> error;
  bool ended = false;
  const auto check = [&] {
    if (ended) return;
    if (failure) error = failure();
    ended = error.has_value() || done();
    if (ended) loop.quit();
  };
  check();
  if (ended) return error ? std::expected<void, QString>(std::unexpected(*error)) : std::expected<void, QString>();

  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return std::unexpected(QStringLiteral("no event dispatcher runs on this thread"));
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, check);
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, check);
  QTimer safetyTimer;
  safetyTimer.setSingleShot(true);
  QObject::connect(&safetyTimer, &QTimer::timeout, &loop, [&] {
    if (ended) return;
    ended = true;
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
