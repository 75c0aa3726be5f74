/*
 * Supplies the four job dialogs, each a spec for FcEventProgressDialog and a constructor that
 * passes it on. A spec pairs an event name with a reader for that event's record type and the
 * matching cancel operation. The readers reject values of another type or project, since jobs of
 * several projects may report under one event name. Clustering is the one with its own closing
 * rules; the others keep the defaults.
 */
#include "face_cluster/page/fc_job_progress_dialogs.h"

#include <algorithm>

#include "face_cluster/flow/fc_progress_events.h"

namespace {

constexpr char16_t kPreparing[] = u"准备开始...";
constexpr int kOcrMaxWidth = 360;

// Limits a value to 0..1: 1.7 becomes 1 and -0.2 becomes 0. With 0.0 as the first argument of
// std::max, NaN also gives 0.
double clampFraction(double value) { return std::min(1.0, std::max(0.0, value)); }

// The events with a progress fraction share their fields; `shown` turns the sent fraction into the shown one.
template <class Event>
auto fractionEventReader(double (*shown)(double)) {
  return [shown](const QVariant& value, int64_t projectId) -> std::optional<FcProgressSnapshot> {
    // The type is compared first because value<Event>() gives a default-constructed event for a
    // value it cannot convert, which could pass for a real one.
    if (value.metaType() != QMetaType::fromType<Event>()) return std::nullopt;
    const auto event = value.value<Event>();
    if (event.projectId != projectId) return std::nullopt;
    return FcProgressSnapshot{shown(event.progress), event.message, event.isRunning};
  };
}

std::optional<FcProgressSnapshot> readOcrEvent(const QVariant& value, int64_t projectId) {
  if (value.metaType() != QMetaType::fromType<FcOcrAutoNameProgressEvent>()) return std::nullopt;
  const auto event = value.value<FcOcrAutoNameProgressEvent>();
  if (event.projectId != projectId) return std::nullopt;
  // Turns a count into a fraction: 3 of 4 gives 0.75, 5 of 4 is limited to 1, and a total of 0
  // gives 0 instead of a division by zero.
  const double progress =
      event.total >= 1 ? clampFraction(static_cast<double>(event.current) / static_cast<double>(event.total)) : 0.0;
  return FcProgressSnapshot{progress, event.message, event.isRunning};
}

// For a job whose value is shown unlimited: 1.2 stays 1.2, where clampFraction would make it 1.
double asSent(double value) { return value; }

FcEventProgressDialogSpec clusterSpec() {
  FcEventProgressDialogSpec spec;
  spec.eventName = QString::fromLatin1(fc_events::kClusterProgress);
  spec.initialMessage = QStringLiteral("正在处理…");
  spec.read = [fraction = fractionEventReader<FcClusterProgressEvent>(clampFraction)](
                  const QVariant& value, int64_t projectId) -> std::optional<FcProgressSnapshot> {
    std::optional<FcProgressSnapshot> snapshot = fraction(value, projectId);
    // Reading the event again needs no type check, as a snapshot exists only for a value of this
    // type. Once the result is stored the job may still be running, but Cancel gives way to the
    // dismiss button.
    if (snapshot) snapshot->isCancellable = !value.value<FcClusterProgressEvent>().isStored;
    return snapshot;
  };
  spec.cancel = [](FcProgressJobControl& control) { control.cancelClustering(); };
  // These two belong together: pressing cancel leaves the dialog open until clustering sends its
  // last event, and closesWhenCancelled lets that event close it although it reports a
  // cancellation.
  spec.cancelCloses = false;
  spec.closesWhenCancelled = true;
  spec.dismissWhenStopped = true;
  return spec;
}

// By the default rules cancel closes the dialog at once, and events that still arrive from the
// stopping job are then ignored.
FcEventProgressDialogSpec exportSpec() {
  FcEventProgressDialogSpec spec;
  spec.eventName = QString::fromLatin1(fc_events::kExportProgress);
  spec.initialMessage = QStringView(kPreparing).toString();
  spec.read = fractionEventReader<FcExportProgressEvent>(clampFraction);
  spec.cancel = [](FcProgressJobControl& control) { control.cancelExport(); };
  return spec;
}

FcEventProgressDialogSpec ocrSpec() {
  FcEventProgressDialogSpec spec;
  spec.eventName = QString::fromLatin1(fc_events::kOcrAutoNameProgress);
  spec.initialMessage = QStringView(kPreparing).toString();
  spec.maxWidth = kOcrMaxWidth;
  spec.read = readOcrEvent;
  spec.cancel = [](FcProgressJobControl& control) { control.cancelOcrAutoNaming(); };
  return spec;
}

FcEventProgressDialogSpec targetPersonImportSpec() {
  FcEventProgressDialogSpec spec;
  spec.eventName = QString::fromLatin1(fc_events::kTargetPersonImportProgress);
  spec.initialMessage = QStringView(kPreparing).toString();
  spec.read = fractionEventReader<FcTargetPersonImportProgressEvent>(asSent);
  spec.cancel = [](FcProgressJobControl& control) { control.cancelImportTargetPerson(); };
  return spec;
}

}  // namespace

ClusterProgressDialog::ClusterProgressDialog(int64_t projectId, FcProgressJobControlLookup findControl,
                                             EventBus& eventBus, QWidget* parent)
    : FcEventProgressDialog(projectId, clusterSpec(), std::move(findControl), eventBus, {}, parent) {}

ExportProgressDialog::ExportProgressDialog(int64_t projectId, FcProgressJobControlLookup findControl,
                                           EventBus& eventBus, QWidget* parent)
    : FcEventProgressDialog(projectId, exportSpec(), std::move(findControl), eventBus, {}, parent) {}

OcrAutoNameProgressDialog::OcrAutoNameProgressDialog(int64_t projectId, FcProgressJobControlLookup findControl,
                                                     EventBus& eventBus, QWidget* parent)
    : FcEventProgressDialog(projectId, ocrSpec(), std::move(findControl), eventBus, {}, parent) {}

// The one dialog here that passes on a completion callback; the other three give the base an empty
// one.
TargetPersonImportProgressDialog::TargetPersonImportProgressDialog(int64_t projectId,
                                                                   std::function<void()> onCompleted,
                                                                   FcProgressJobControlLookup findControl,
                                                                   EventBus& eventBus, QWidget* parent)
    : FcEventProgressDialog(projectId, targetPersonImportSpec(), std::move(findControl), eventBus,
                            std::move(onCompleted), parent) {}
