/*
 * Formats uncaught errors and sends them either to telemetry or to the engine error tracker.
 * Framework errors and other uncaught errors all pass through reportAppCrash, so they share one
 * repeat check and its last key and time; errors handed to the tracker bypass it.
 */
#include "service/tracking/crash_reporter.h"

#include <QJsonObject>
#include <QStringList>

#include "service/native/ai_engine_error.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"

QString formatFrameworkCrash(const FrameworkErrorDetails& details) {
  QStringList lines{details.exceptionText};
  if (!details.library.isEmpty()) lines.append(QStringLiteral("Library: ") + details.library);
  lines.append(QStringLiteral("Context: ") + details.context.value_or(QStringLiteral("null")));
  if (!details.stackTrace.isEmpty()) lines.append(details.stackTrace);
  return lines.join(QLatin1Char('\n'));
}

CrashReporter::CrashReporter(std::function<AppTelemetry&()> telemetry, std::shared_ptr<AppClock> clock,
                             std::function<AiEngineErrorTracker*()> engineErrors)
    : _telemetry(std::move(telemetry)), _clock(std::move(clock)), _engineErrors(std::move(engineErrors)) {}

bool CrashReporter::reportAppCrash(const QString& crashType, const QString& text) {
  const QString key = crashKey(text);
  const qint64 now = _clock->now().toMSecsSinceEpoch();
  // With a report recorded at 0 ms, the same key is dropped at 59999 and recorded at 60000. Only
  // the last key is remembered, so A, B, A in quick succession gives three events. Before the
  // first report the key is unset and matches no text, not even an empty one.
  if (_lastCrashKey == key && now - _lastCrashAtMs < kRepeatWindowMs) return false;
  _lastCrashKey = key;
  _lastCrashAtMs = now;
  TrackEventFields fields;
  fields.eventProps = QJsonObject{{QStringLiteral("crash_type"), crashType},
                                  {QStringLiteral("stack_trace"), truncateCrashReport(text)}};
  _telemetry().track(QStringLiteral("app_crash"), QStringLiteral("app"), fields);
  return true;
}

bool CrashReporter::reportUncaughtError(const std::exception& error, const QString& stackTrace) {
  // Both an empty function and a null result mean there is no tracker yet.
  AiEngineErrorTracker* tracker = _engineErrors ? _engineErrors() : nullptr;
  if (tracker != nullptr && (isAiEngineInferenceFailed(error) || isAiEngineModelLoadFailed(error))) {
    tracker->trackAiEngineError(error, QStringLiteral("uncaught"), stackTrace);
    return true;
  }
  reportAppCrash(QString::fromLatin1(crash_types::kPlatformError),
                 QString::fromUtf8(error.what()) + QLatin1Char('\n') + stackTrace);
  // False says only that the tracker did not take the error; the crash report itself may have been
  // dropped as a repeat.
  return false;
}

void CrashReporter::reportFrameworkError(const FrameworkErrorDetails& details) {
  reportAppCrash(QString::fromLatin1(crash_types::kFrameworkError), formatFrameworkCrash(details));
}
