/*
 * Installs process-wide terminate and Qt message handlers that report to a CrashReporter and then
 * pass control on to the handlers they replaced. Both handlers and the static reportEventException
 * find the reporter through one shared ActiveHooks record, which the constructor fills and the
 * destructor clears. Each report carries the stack of the thread that is reporting.
 */
#include "service/tracking/crash_hooks.h"

#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QStringList>
#include <QtGlobal>

#include <execinfo.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "service/tracking/crash_reporter.h"

namespace {

// The active hooks' reporter and the handlers they replaced.
struct ActiveHooks {
  // Null while no hooks are active; the reporter is not owned and must outlive the hooks.
  CrashReporter* reporter = nullptr;
  std::terminate_handler previousTerminate = nullptr;
  QtMessageHandler previousMessageHandler = nullptr;
};

// The handlers are plain functions with no argument for context, so their state has to be
// reachable from a static.
ActiveHooks& activeHooks() {
  static ActiveHooks hooks;
  return hooks;
}

void reportTerminate(CrashReporter& reporter) {
  const std::exception_ptr current = std::current_exception();
  if (!current) {
    reporter.reportAppCrash(QString::fromLatin1(crash_types::kPlatformError),
                            QStringLiteral("terminate called without an active exception\n") + currentStackTrace());
    return;
  }
  try {
    // Rethrowing is the way to get from an exception_ptr to the exception's type and its text.
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    reporter.reportUncaughtError(error, currentStackTrace());
  } catch (...) {
    // Not swallowed: the process still terminates right after the report.
    reporter.reportAppCrash(QString::fromLatin1(crash_types::kPlatformError),
                            QStringLiteral("unknown exception\n") + currentStackTrace());
  }
}

void onTerminate() {
  ActiveHooks& hooks = activeHooks();
  if (hooks.reporter != nullptr) reportTerminate(*hooks.reporter);
  // The replaced handler normally ends the process; the abort covers one that is absent or
  // returns, since a terminate handler must not return.
  if (hooks.previousTerminate != nullptr) hooks.previousTerminate();
  std::abort();
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  ActiveHooks& hooks = activeHooks();
  // Only fatal messages are reported, and before they are passed on, because the process may not
  // survive the next handler. Messages of every type are still forwarded.
  if (type == QtFatalMsg && hooks.reporter != nullptr) {
    std::optional<QString> where;
    if (context.file != nullptr)
      where = QStringLiteral("%1:%2 %3")
                  .arg(QString::fromUtf8(context.file))
                  .arg(context.line)
                  .arg(QString::fromUtf8(context.function != nullptr ? context.function : ""));
    hooks.reporter->reportFrameworkError(
        {message, QString::fromUtf8(context.category != nullptr ? context.category : ""), where, currentStackTrace()});
  }
  if (hooks.previousMessageHandler != nullptr) hooks.previousMessageHandler(type, context, message);
}

}  // namespace

CrashHooks::CrashHooks(CrashReporter& reporter) {
  ActiveHooks& hooks = activeHooks();
  // Set before the handlers go in, so one that fires at once already finds the reporter.
  hooks.reporter = &reporter;
  hooks.previousTerminate = std::set_terminate(onTerminate);
  hooks.previousMessageHandler = qInstallMessageHandler(onMessage);
}

CrashHooks::~CrashHooks() {
  ActiveHooks& hooks = activeHooks();
  // The old handlers go back before the record is cleared; in the other order, a message arriving
  // in between would have no handler to be passed on to.
  qInstallMessageHandler(hooks.previousMessageHandler);
  std::set_terminate(hooks.previousTerminate);
  hooks = {};
}

void CrashHooks::reportEventException(const std::exception& error, const QObject* receiver, const QEvent* event) {
  CrashReporter* reporter = activeHooks().reporter;
  if (reporter == nullptr) return;
  reporter->reportFrameworkError({QString::fromUtf8(error.what()), QStringLiteral("Qt Widgets"),
                                  describeHandledEvent(receiver, event), currentStackTrace()});
}

QString describeHandledEvent(const QObject* receiver, const QEvent* event) {
  const QString eventName = event != nullptr
                                ? QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()))
                                : QStringLiteral("unknown");
  if (receiver == nullptr) return QStringLiteral("%1 event").arg(eventName);
  const QString objectName = receiver->objectName();
  // The three values are filled in by one arg call, so a "%1" inside an object name is not taken
  // for a placeholder.
  return QStringLiteral("%1 event on %2%3")
      .arg(eventName, QString::fromLatin1(receiver->metaObject()->className()),
           objectName.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(objectName));
}

QString currentStackTrace() {
  // At most 64 frames are kept, starting with the innermost; callers further out are cut off.
  std::array<void*, 64> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  if (count <= 0) return {};
  // backtrace_symbols returns one malloc'ed block holding the pointers and their strings, so a
  // single free releases everything and the strings must not be freed singly.
  const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
  if (!symbols) return {};
  QStringList lines;
  for (int i = 0; i < count; ++i) lines.append(QStringLiteral("#%1 %2").arg(i).arg(QString::fromUtf8(symbols.get()[i])));
  return lines.join(QLatin1Char('\n'));
}
