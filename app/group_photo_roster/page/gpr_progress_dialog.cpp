/*
 * Follows one project's roster task through the event bus and mirrors it in the shared progress
 * body. The constructor draws the starting state and then subscribes; from there each accepted
 * event overwrites the progress, message and running flag, redraws, and finishes the enclosing
 * route once the task has stopped. Events are accepted only while that route exists and is
 * unfinished.
 */
#include "group_photo_roster/page/gpr_progress_dialog.h"

#include <QVBoxLayout>

#include <vector>

#include "group_photo_roster/controller/gpr_progress.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/runner_progress_dialog.h"

namespace {
constexpr int kMaxWidth = 220;
}  // namespace

GprProgressDialog::GprProgressDialog(std::int64_t projectId, std::function<void()> onCancel, EventBus& events,
                                     QWidget* parent)
    : QWidget(parent), _projectId(projectId), _onCancel(std::move(onCancel)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RunnerProgressDialogOptions options;
  options.progress = _progress;
  options.message = _message;
  options.indicatorSize = 90;
  options.animationSize = 70;
  options.strokeWidth = 5;
  options.maxWidth = kMaxWidth;
  _body = new RunnerProgressDialog(options, {}, this);
  layout->addWidget(_body);
  setMaximumWidth(kMaxWidth);
  // This first draw puts up the cancel button, since _running starts true and _cancelShown false.
  _redraw();
  _subscription = events.on(QString::fromLatin1(kGprProgressEventName), [this](const QVariant& value) { _onEvent(value); });
}

GprProgressDialog::~GprProgressDialog() = default;

QPointer<DialogRoute> GprProgressDialog::open(QWidget* context, std::unique_ptr<GprProgressDialog> dialog) {
  DialogOptions options;
  options.barrierDismissible = false;
  options.dismissWithEsc = false;  // the task would run on without a way to follow or cancel it
  return DialogRoute::open(context, std::move(dialog), options);
}

void GprProgressDialog::_onEvent(const QVariant& value) {
  // The type has to match exactly: canConvert alone would also admit a value that merely converts
  // to the event.
  if (!value.canConvert<GprProgressEvent>() || value.metaType() != QMetaType::fromType<GprProgressEvent>()) return;
  const auto event = value.value<GprProgressEvent>();
  if (event.projectId != _projectId || !_isShown()) return;
  _progress = event.progress;
  _message = event.message;
  _running = event.running;
  _redraw();
  // _popped lets the route be finished once only, even if further events with running false
  // arrive.
  if (!_running && !_popped) {
    _popped = true;
    DialogRoute::finishOf(this);
  }
}

bool GprProgressDialog::_isShown() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}

void GprProgressDialog::_redraw() {
  _body->setProgress(_progress);
  _body->setMessage(_message);
  // The button is touched only when _running changes, so progress events leave it in place. The
  // last event passes an empty list, which takes it away.
  if (_cancelShown == _running) return;  // rebuilding would drop a press under way
  _cancelShown = _running;
  std::vector<std::unique_ptr<QWidget>> actions;
  if (_running) {
    actions.push_back(RunnerProgressDialog::cancelButton([this] {
      if (_onCancel) _onCancel();
    }));
  }
  _body->setActions(std::move(actions));
}
