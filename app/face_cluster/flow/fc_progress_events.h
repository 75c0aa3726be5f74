// The progress events of a project's long face-clustering jobs, emitted on the EventBus under their names
// with the record as the value. Each job ends with one event whose isRunning is false; a cancelled job's
// last message is kFcCancelledMessage.
#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace fc_events {
inline constexpr char kClusterProgress[] = "fc_cluster_progress";
inline constexpr char kExportProgress[] = "fc_export_progress";
inline constexpr char kOcrAutoNameProgress[] = "fc_ocr_auto_name_progress";
inline constexpr char kTargetPersonImportProgress[] = "fc_target_person_import_progress";
}  // namespace fc_events

inline constexpr char16_t kFcCancelledMessage[] = u"已取消";
inline QString fcCancelledMessage() { return QString::fromUtf16(kFcCancelledMessage); }

struct FcClusterProgressEvent {
  int64_t projectId = 0;
  double progress = 0;  // 0 … 1
  QString message;
  bool isRunning = false;
  bool isStored = false;  // the result is saved: what is left of the run can no longer be cancelled
};

struct FcExportProgressEvent {
  int64_t projectId = 0;
  double progress = 0;  // 0 … 1
  QString message;
  bool isRunning = false;
};

struct FcTargetPersonImportProgressEvent {
  int64_t projectId = 0;
  double progress = 0;  // 0 … 1
  QString message;
  bool isRunning = false;
};

struct FcOcrAutoNameProgressEvent {
  int64_t projectId = 0;
  int64_t current = 0;  // items done
  int64_t total = 0;
  QString message;
  bool isRunning = false;
};

Q_DECLARE_METATYPE(FcClusterProgressEvent)
Q_DECLARE_METATYPE(FcExportProgressEvent)
Q_DECLARE_METATYPE(FcTargetPersonImportProgressEvent)
Q_DECLARE_METATYPE(FcOcrAutoNameProgressEvent)
