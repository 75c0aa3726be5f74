#include "page/component/model_download/single_model_run_report.h"

#include "service/tracking/app_telemetry.h"

namespace {
constexpr qsizetype kTelemetryErrorLength = 200;
}  // namespace

void trackSingleModelRunFinish(AppTelemetry& telemetry, const QString& module, qint64 durationMs,
                               const std::optional<QString>& error) {
  TrackEventFields fields;
  fields.result = error ? 0 : 1;
  fields.durationMs = durationMs;
  if (error) fields.errorMsg = error->left(kTelemetryErrorLength);
  telemetry.track(module + QStringLiteral("_task_finish"), module, fields);
}

SingleModelRunSummary singleModelRunSummary(const QString& done, int successes, int failures) {
  if (failures == 0) {
    return {InfoBarSeverity::Success, QStringLiteral("成功"), done + QStringLiteral("：成功处理 %1 张图片").arg(successes)};
  }
  return {InfoBarSeverity::Warning, QStringLiteral("完成"),
          done + QStringLiteral("：成功 %1 张，失败 %2 张").arg(successes).arg(failures)};
}
