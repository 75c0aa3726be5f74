/*
 * Turns a tagged engine error into one "app_error" event: it parses the error, compares it with
 * the last one sent, then builds the properties and tracks them. Only one key is remembered, so
 * two errors that alternate are both sent every time.
 */
#include "service/native/ai_engine_error_tracker.h"

#include <QJsonObject>

#include "service/native/ai_engine_error.h"
#include "service/native/telemetry_text.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"

namespace {

constexpr qsizetype kMessageLimit = 500;
constexpr qsizetype kDetailLimit = 1500;

QJsonObject errorProperties(const AiEngineErrorInfo& info, const QString& sourceModule,
                            const std::optional<QString>& stackTrace) {
  QJsonObject properties{{QStringLiteral("error_type"), info.errorType},
                         {QStringLiteral("error_msg"), truncateForTelemetry(info.userMessage, kMessageLimit)},
                         {QStringLiteral("source_module"), sourceModule},
                         {QStringLiteral("model_id"), info.modelId}};
  // The stage, detail and stack trace are left out when they do not apply, so an inference failure
  // has no error_stage at all.
  if (info.isModelLoad) properties.insert(QStringLiteral("error_stage"), QStringLiteral("model_load"));
  if (info.detail) properties.insert(QStringLiteral("error_detail"), truncateForTelemetry(*info.detail, kDetailLimit));
  if (stackTrace) properties.insert(QStringLiteral("stack_trace"), truncateForTelemetry(*stackTrace, kDetailLimit));
  return properties;
}

}  // namespace

AiEngineErrorTracker::AiEngineErrorTracker(AppTelemetry& telemetry, std::shared_ptr<AppClock> clock)
    : _telemetry(telemetry), _clock(std::move(clock)) {}

void AiEngineErrorTracker::trackAiEngineError(const std::exception& error, const QString& sourceModule,
                                              const std::optional<QString>& stackTrace) {
  const std::optional<AiEngineErrorInfo> info = parseAiEngineError(error);
  if (!info) return;
  // The source module is not part of the key, so the same error reported by two features counts as
  // a repeat.
  const QString key = info->errorType + u'|' + info->modelId + u'|' + info->userMessage;
  const qint64 nowMs = _clock->monotonicMs();
  // An error sent at 10000 ms is dropped at 69999 ms and sent again at 70000 ms. A dropped repeat
  // does not move the stored time, so a steady stream still gets through once per window.
  if (key == _lastTrackedKey && nowMs - _lastTrackedAtMs < kRepeatWindowMs) return;
  _lastTrackedKey = key;
  _lastTrackedAtMs = nowMs;
  TrackEventFields fields;
  fields.eventProps = errorProperties(*info, sourceModule, stackTrace);
  _telemetry.track(QStringLiteral("app_error"), QStringLiteral("app"), fields);
}
