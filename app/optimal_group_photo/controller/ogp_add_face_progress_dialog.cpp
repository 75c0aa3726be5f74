/*
 * Shows one run's progress in the shared runner dialog and ends itself with the run. A change of
 * the progress object leads to _follow(), which copies the current state and switches the buttons.
 * Cancelling only calls the handler: the dialog stays until the progress object is closed.
 */
#include "optimal_group_photo/controller/ogp_add_face_progress_dialog.h"

#include <QVBoxLayout>

#include "optimal_group_photo/controller/ogp_add_face_progress.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/runner_progress_dialog.h"

OgpAddFaceProgressView::OgpAddFaceProgressView(std::shared_ptr<OgpAddFaceProgress> progress,
                                               std::function<void()> onCancel, std::shared_ptr<AppClock> clock,
                                               QWidget* parent)
    : QWidget(parent), _progress(std::move(progress)), _onCancel(std::move(onCancel)), _clock(std::move(clock)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RunnerProgressDialogOptions options;
  options.progress = _progress->fraction();
  options.message = _progress->text();
  _dialog = new RunnerProgressDialog(options);
  layout->addWidget(_dialog);
  connect(_progress.get(), &OgpAddFaceProgress::changed, this, &OgpAddFaceProgressView::_follow);
  // Needed once by hand: it puts up the cancel button and, when the run ended before the view
  // existed, starts the closing, for which no further signal would come.
  _follow();
}

OgpAddFaceProgressView::~OgpAddFaceProgressView() = default;

QPointer<DialogRoute> OgpAddFaceProgressView::open(QWidget* context, std::shared_ptr<OgpAddFaceProgress> progress,
                                                   std::function<void()> onCancel, std::shared_ptr<AppClock> clock) {
  if (!context) return nullptr;
  DialogOptions options;
  // Neither a tap outside nor Esc may hide a run that is still going.
  options.barrierDismissible = false;
  options.dismissWithEsc = false;
  return DialogRoute::open(context, std::make_unique<OgpAddFaceProgressView>(std::move(progress), std::move(onCancel),
                                                                            std::move(clock)),
                           options);
}

void OgpAddFaceProgressView::_follow() {
  _dialog->setProgress(_progress->fraction());
  _dialog->setMessage(_progress->text());
  if (_progress->running()) {
    // Progress can change often; the flag keeps the button from being rebuilt at each change.
    if (!_showsCancel) {
      std::vector<std::unique_ptr<QWidget>> actions;
      actions.push_back(RunnerProgressDialog::cancelButton([this] {
        if (_onCancel) _onCancel();
      }));
      _dialog->setActions(std::move(actions));
      _showsCancel = true;
    }
    return;
  }
  if (_showsCancel) {
    _dialog->setActions({});
    _showsCancel = false;
  }
  // Closed after the current turn, so that the last message is drawn once.
  if (!_closeTimer) {
    // The delay also matters when the constructor gets here, as open() has not yet put the view
    // into its route.
    _closeTimer = _clock->singleShot(0, [this] { DialogRoute::finishOf(this); });
  }
}
