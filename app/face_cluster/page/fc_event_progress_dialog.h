// The shape shared by the progress dialogs that follow a face-clustering job through its events on the
// EventBus: they take over progress, message and running flag of their project's events, offer the job's
// cancel button while it runs and can still be cancelled, and close on the job's last event by their own
// rule.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "face_cluster/flow/fc_progress_job_control.h"
#include "utils/event_bus.h"

class DialogRoute;
class RunnerProgressDialog;

// What one event of the dialog's project says, with the progress already in the form the dialog shows.
struct FcProgressSnapshot {
  double progress = 0;
  QString message;
  bool isRunning = false;
  bool isCancellable = true;  // false: the job's work is done and only its ending is under way
};

struct FcEventProgressDialogSpec {
  QString eventName;
  QString initialMessage;
  int maxWidth = 220;
  // The snapshot of an event value; none unless it is the dialog's record type and of `projectId`.
  std::function<std::optional<FcProgressSnapshot>(const QVariant& value, int64_t projectId)> read;
  // The controller's cancel operation of this job.
  std::function<void(FcProgressJobControl&)> cancel;
  bool cancelCloses = true;          // false: the dialog stays until the job's last event
  bool closesWhenCancelled = false;  // the last event closes the dialog also when the job was cancelled
  bool dismissWhenStopped = false;   // a "好的" button once the job can no longer be cancelled
};

class APP_EXPORT FcEventProgressDialog : public QWidget {
  Q_OBJECT

 public:
  FcEventProgressDialog(int64_t projectId, FcEventProgressDialogSpec spec, FcProgressJobControlLookup findControl,
                        EventBus& eventBus, std::function<void()> onCompleted = {}, QWidget* parent = nullptr);
  ~FcEventProgressDialog() override;

  // Opens `dialog` modally over the window of `context`; neither a click outside nor Escape closes it.
  static QPointer<DialogRoute> open(QWidget* context, std::unique_ptr<FcEventProgressDialog> dialog);

  int64_t projectId() const { return _projectId; }
  double progress() const { return _progress; }
  const QString& message() const { return _message; }
  bool isRunning() const { return _isRunning; }
  RunnerProgressDialog* body() const { return _body; }

 private:
  enum class ShownButton { Cancel, Dismiss, None };

  void _onEvent(const QVariant& value);
  void _onCancel();
  void _complete();
  bool _isShown() const;
  void _close();
  void _redraw();

  int64_t _projectId;
  FcEventProgressDialogSpec _spec;
  FcProgressJobControlLookup _findControl;
  std::function<void()> _onCompleted;
  double _progress = 0;
  QString _message;
  bool _isRunning = true;
  bool _isCancellable = true;
  bool _completed = false;
  std::optional<ShownButton> _shownButton;
  RunnerProgressDialog* _body = nullptr;
  EventSubscription _subscription;
};
