// Turns the engine's queue of GPU inference failure reports into telemetry events ("onnx_gpu_infer_fail").
// The queue is drained at most once every 15 s unless a caller forces it. The tracking service calls
// flushReports before it queues each event, so the drain's time is set before its own events are tracked;
// that keeps the drain from running again inside them.
#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"

class AppClock;
class AppTelemetry;
class ModelEngineClient;

class APP_EXPORT OnnxInferTelemetry {
 public:
  static constexpr qint64 kMinDrainIntervalMs = 15000;
  static constexpr qsizetype kDetailLimit = 1500;

  OnnxInferTelemetry(ModelEngineClient& engine, AppTelemetry& telemetry, std::shared_ptr<AppClock> clock);

  // A failed drain propagates; the drain's time stays set.
  QCoro::Task<> flushReports(bool force = false);

 private:
  bool drainIsDue(qint64 nowMs) const;

  ModelEngineClient& _engine;
  AppTelemetry& _telemetry;
  std::shared_ptr<AppClock> _clock;
  std::optional<qint64> _lastFlushMs;  // none before the first drain
};
