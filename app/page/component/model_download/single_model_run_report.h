// What a batch run of a single-model page reports when it ends: the finish event with its result, duration
// and (on failure) the first 200 characters of the error, and the summary bar with the counts.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"
#include "utils/view_util.h"

class AppTelemetry;

struct SingleModelRunSummary {
  InfoBarSeverity severity;
  QString title;
  QString text;
  bool operator==(const SingleModelRunSummary&) const = default;
};

// "<module>_task_finish" with result 1, or 0 and the error when one is given.
APP_EXPORT void trackSingleModelRunFinish(AppTelemetry& telemetry, const QString& module, qint64 durationMs,
                                          const std::optional<QString>& error = std::nullopt);

// `done` is the run's own word, such as "超分完成": "成功" / done + "：成功处理 n 张图片" when nothing failed,
// else "完成" / done + "：成功 s 张，失败 f 张".
APP_EXPORT SingleModelRunSummary singleModelRunSummary(const QString& done, int successes, int failures);
