#include "service/native/onnx_infer_telemetry.h"

#include <QJsonObject>

#include "service/native/model_engine_client.h"
#include "service/native/telemetry_text.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"

namespace {

QJsonObject reportProperties(const bridge::OnnxGpuInferFailReport& report) {
  QJsonObject properties{{QStringLiteral("model_id"), QString::fromStdString(report.model_id)},
                         {QStringLiteral("ep"), QString::fromStdString(report.ep)},
                         {QStringLiteral("phase"), QString::fromStdString(report.phase)}};
  if (!report.detail.empty()) {
    properties.insert(QStringLiteral("error_detail"),
                      truncateForTelemetry(QString::fromStdString(report.detail), OnnxInferTelemetry::kDetailLimit));
  }
  return properties;
}

}  // namespace

OnnxInferTelemetry::OnnxInferTelemetry(ModelEngineClient& engine, AppTelemetry& telemetry,
                                       std::shared_ptr<AppClock> clock)
    : _engine(engine), _telemetry(telemetry), _clock(std::move(clock)) {}

bool OnnxInferTelemetry::drainIsDue(qint64 nowMs) const {
  return !_lastFlushMs || nowMs - *_lastFlushMs >= kMinDrainIntervalMs;
}

QCoro::Task<> OnnxInferTelemetry::flushReports(bool force) {
  const qint64 nowMs = _clock->monotonicMs();
  if (!force && !drainIsDue(nowMs)) co_return;
  _lastFlushMs = nowMs;
  const std::vector<bridge::OnnxGpuInferFailReport> reports = co_await _engine.drainOnnxGpuInferFailReports();
  for (const bridge::OnnxGpuInferFailReport& report : reports) {
    TrackEventFields fields;
    fields.eventProps = reportProperties(report);
    _telemetry.track(QStringLiteral("onnx_gpu_infer_fail"), QStringLiteral("app"), fields);
  }
}
