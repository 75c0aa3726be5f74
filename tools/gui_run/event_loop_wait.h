// Runs the event loop until a condition holds. The condition is checked whenever the loop has handled what
// was queued and is about to wait for more, so a wait ends as soon as the state it waits for is reached; a
// safety time-out ends it with an error instead of hanging.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QWidget;

// `failure` is checked before `done`: a message from it ends the wait with that error.
std::expected<void, QString> waitUntil(const std::function<bool()>& done, std::chrono::milliseconds safety,
                                       const QString& what,
                                       const std::function<std::optional<QString>()>& failure = {});

// Runs the event loop until the application quits (QCoreApplication::exit) or `window` is gone or hidden, as
// an app that quits hides its window first; the safety time-out is the error.
std::expected<void, QString> waitForQuit(const QWidget& window, std::chrono::milliseconds safety, const QString& what);

// Runs the coroutine `work` makes on the event loop until it ends; what it throws, or the safety time-out,
// is the error.
std::expected<void, QString> runTaskToEnd(const std::function<QCoro::Task<>()>& work, std::chrono::milliseconds safety,
                                      const QString& what);
