// The process's last line for errors nobody caught: an exception escaping an event handler (the host's
// event dispatch hands it here), std::terminate, and fatal Qt messages all reach the crash reporter.
// One set of hooks is active at a time; the previous handlers are restored when it goes.
#pragma once

#include <QString>

#include <exception>

#include "app_export.h"

class CrashReporter;
class QEvent;
class QObject;

class APP_EXPORT CrashHooks {
 public:
  explicit CrashHooks(CrashReporter& reporter);
  ~CrashHooks();
  CrashHooks(const CrashHooks&) = delete;
  CrashHooks& operator=(const CrashHooks&) = delete;

  // An exception that escaped the handler of `event` on `receiver`; reported as a framework error when
  // hooks are active.
  static void reportEventException(const std::exception& error, const QObject* receiver, const QEvent* event);
};

// The event and its receiver as the reports name them: "MouseMove event on CustomSlider \"name\"".
APP_EXPORT QString describeHandledEvent(const QObject* receiver, const QEvent* event);

// The calling thread's stack, one frame per line; empty when the system cannot tell.
APP_EXPORT QString currentStackTrace();
