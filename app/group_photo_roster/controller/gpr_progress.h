// The progress channel of the roster's long tasks: the event the progress dialog follows, the event names
// the roster emits, and the fractions and lines derived from the engine's face-pipeline stream items.
#pragma once

#include <QMetaType>
#include <QString>
#include <bridge/records/cluster.h>

#include <cstdint>

#include "app_export.h"

inline constexpr char kGprProgressEventName[] = "gpr_progress";
// Payload: the project id.
inline constexpr char kGprProjectUpdatedEventName[] = "gpr_project_updated";

struct APP_EXPORT GprProgressEvent {
  std::int64_t projectId = 0;
  double progress = 0;  // 0 … 1
  QString message;
  bool running = true;  // false marks the task's last event
  bool operator==(const GprProgressEvent&) const = default;
};

// The last lines of a task; each task publishes exactly one of them.
namespace gpr_final_message {
inline constexpr char kDone[] = "完成";
inline constexpr char kCancelled[] = "已取消";
inline constexpr char kFailed[] = "失败";
inline constexpr char kStoppedDeleting[] = "已停止删除";  // a bulk deletion cancelled part-way
}  // namespace gpr_final_message

// start + (end − start) × t, t clamped to 0 … 1.
APP_EXPORT double gprMapProgressSpan(double t, double start, double end);
// The item's progress as a fraction: divided by 100 above 1, clamped to 0 … 1.
APP_EXPORT double gprClusterProgress01(const bridge::ClusterProgress& item);
// The line of a detection stream item (group photo or region).
APP_EXPORT QString gprDetectionProgressLabel(const bridge::ClusterProgress& item);
// The line of an embedding stream item over photoCount single photos.
APP_EXPORT QString gprMatchingFaceProgressLabel(const bridge::ClusterProgress& item, std::int64_t photoCount);

Q_DECLARE_METATYPE(GprProgressEvent)
