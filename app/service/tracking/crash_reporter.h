// Turns uncaught errors into "app_crash" telemetry without flooding it: the first 300 characters of a
// report are its key, and a report with the key of the last one handled less than 60 seconds ago is
// dropped (a dropped report does not restart the minute). Engine errors go to the AI-engine error
// tracking instead.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class AiEngineErrorTracker;
class AppClock;
class AppTelemetry;

namespace crash_types {
inline constexpr char kFrameworkError[] = "framework_error";
inline constexpr char kPlatformError[] = "platform_error";
}  // namespace crash_types

// What the UI framework tells about an error raised while it built, laid out or painted.
struct FrameworkErrorDetails {
  QString exceptionText;
  QString library;                 // empty: left out
  std::optional<QString> context;  // none: "null"
  QString stackTrace;              // empty: left out
};

// The details joined with line breaks: the text, "Library: …", "Context: …", the stack trace.
APP_EXPORT QString formatFrameworkCrash(const FrameworkErrorDetails& details);

class APP_EXPORT CrashReporter {
 public:
  static constexpr int kKeyLength = 300;
  static constexpr int kReportLength = 2000;
  static constexpr qint64 kRepeatWindowMs = 60000;

  // The telemetry and the tracker are looked up at the first report: crash hooks go in before either
  // exists. Without a tracker, engine errors are reported as crashes.
  CrashReporter(std::function<AppTelemetry&()> telemetry, std::shared_ptr<AppClock> clock,
                std::function<AiEngineErrorTracker*()> engineErrors = {});

  // Records "app_crash" unless suppressed; true when it was recorded.
  bool reportAppCrash(const QString& crashType, const QString& text);
  // An uncaught asynchronous error: true when it was handled as an engine error (no crash report).
  bool reportUncaughtError(const std::exception& error, const QString& stackTrace);
  // An error the UI framework reported.
  void reportFrameworkError(const FrameworkErrorDetails& details);

  static QString crashKey(const QString& text) { return text.left(kKeyLength); }
  static QString truncateCrashReport(const QString& text) { return text.left(kReportLength); }

 private:
  std::function<AppTelemetry&()> _telemetry;
  std::shared_ptr<AppClock> _clock;
  std::function<AiEngineErrorTracker*()> _engineErrors;
  std::optional<QString> _lastCrashKey;
  qint64 _lastCrashAtMs = 0;
};
