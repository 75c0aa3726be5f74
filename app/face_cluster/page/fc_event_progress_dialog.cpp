/*
 * Follows one job through bus events. Each event is read by the spec into a snapshot, copied into
 * the fields and drawn, and the one that says the job no longer runs goes on to _complete. The
 * spec decides which event to listen to, how to cancel, and whether cancelling or a cancelled
 * ending closes the dialog. Events count only while the dialog sits in an unfinished route.
 */
#include "face_cluster/page/fc_event_progress_dialog.h"

#include <QVBoxLayout>

#include "face_cluster/flow/fc_progress_events.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/runner_progress_dialog.h"

// The subscription comes last, since its handler draws into _body. _message reads _spec, not the
// moved-from parameter, and so relies on _spec being declared before it.
FcEventProgressDialog::FcEventProgressDialog(int64_t projectId, FcEventProgressDialogSpec spec,
                                             FcProgressJobControlLookup findControl, EventBus& eventBus,
                                             std::function<void()> onCompleted, QWidget* parent)
    : QWidget(parent),
      _projectId(projectId),
      _spec(std::move(spec)),
      _findControl(std::move(findControl)),
      _onCompleted(std::move(onCompleted)),
      _message(_spec.initialMessage) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RunnerProgressDialogOptions options;
  options.progress = _progress;
  options.message = _message;
  options.maxWidth = _spec.maxWidth;
  _body = new RunnerProgressDialog(options, {}, this);
  layout->addWidget(_body);
  setMaximumWidth(_spec.maxWidth);
  _redraw();
  _subscription = eventBus.on(_spec.eventName, [this](const QVariant& value) { _onEvent(value); });
}

FcEventProgressDialog::~FcEventProgressDialog() = default;

QPointer<DialogRoute> FcEventProgressDialog::open(QWidget* context, std::unique_ptr<FcEventProgressDialog> dialog) {
  DialogOptions options;
  options.barrierDismissible = false;
  options.dismissWithEsc = false;  // the job would run on without a way to follow or cancel it
  return DialogRoute::open(context, std::move(dialog), options);
}

void FcEventProgressDialog::_onEvent(const QVariant& value) {
  // A job's events may still come after the cancel button has closed the dialog.
  if (!_isShown()) return;
  const std::optional<FcProgressSnapshot> snapshot = _spec.read(value, _projectId);
  if (!snapshot) return;
  _progress = snapshot->progress;
  _message = snapshot->message;
  _isRunning = snapshot->isRunning;
  _isCancellable = snapshot->isCancellable;
  _redraw();
  if (!_isRunning) _complete();
}

void FcEventProgressDialog::_complete() {
  // Cancellation is recognised by the message text alone, so a job has to send exactly this
  // message for its ending to count as cancelled. Such an ending then neither closes the dialog
  // nor runs the callback, unless the spec closes on it.
  if (_message == QStringView(kFcCancelledMessage) && !_spec.closesWhenCancelled) return;
  if (_completed || !_isShown()) return;
  // Set before closing, so that a second last event cannot run the callback again.
  _completed = true;
  _close();
  if (_onCompleted) _onCompleted();
}

void FcEventProgressDialog::_onCancel() {
  // Looked up at each press, because the control may have gone since the dialog opened. Without
  // one nothing is cancelled, but the dialog still closes if the spec says so.
  FcProgressJobControl* control = _findControl ? _findControl(_projectId) : nullptr;
  if (control != nullptr) _spec.cancel(*control);
  if (_spec.cancelCloses && _isShown()) _close();
}

bool FcEventProgressDialog::_isShown() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}

void FcEventProgressDialog::_close() { DialogRoute::finishOf(this); }

// The button follows from two flags and the spec: a job that runs but can no longer be cancelled
// shows Dismiss if dismissWhenStopped is set, otherwise no button. _shownButton starts empty, so
// the first call always sets the actions.
void FcEventProgressDialog::_redraw() {
  _body->setProgress(_progress);
  _body->setMessage(_message);
  // A finished job offers no cancel: pressing it would claim to stop what is already done.
  const ShownButton wanted = _isRunning && _isCancellable ? ShownButton::Cancel
                             : _spec.dismissWhenStopped   ? ShownButton::Dismiss
                                                          : ShownButton::None;
  if (_shownButton == wanted) return;  // rebuilding would drop a press under way
  _shownButton = wanted;
  std::vector<std::unique_ptr<QWidget>> actions;
  if (wanted == ShownButton::Cancel) {
    actions.push_back(RunnerProgressDialog::cancelButton([this] { _onCancel(); }));
  } else if (wanted == ShownButton::Dismiss) {
    actions.push_back(RunnerProgressDialog::dismissButton([this] { _close(); }));
  }
  _body->setActions(std::move(actions));
}
