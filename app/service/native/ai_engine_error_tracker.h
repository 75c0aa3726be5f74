// Reports tagged engine errors to telemetry as "app_error" events without flooding it: the same error
// (cause, model and message) from any source is sent at most once a minute; a different error in between
// resets the memory.
#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include "app_export.h"

class AppClock;
class AppTelemetry;

class APP_EXPORT AiEngineErrorTracker {
 public:
  static constexpr qint64 kRepeatWindowMs = 60000;

  AiEngineErrorTracker(AppTelemetry& telemetry, std::shared_ptr<AppClock> clock);

  // Does nothing for an error without a tag. `sourceModule` names the reporting feature ("splash",
  // "face_cluster", ...).
  void trackAiEngineError(const std::exception& error, const QString& sourceModule,
                          const std::optional<QString>& stackTrace = std::nullopt);

 private:
  AppTelemetry& _telemetry;
  std::shared_ptr<AppClock> _clock;
  std::optional<QString> _lastTrackedKey;
  qint64 _lastTrackedAtMs = 0;
};
