/*
 * Mirrors the export's progress events in a RunnerProgressDialog, from construction until _close.
 * Cancelling and finishing both end in _close, at once or through the timer.
 */
#include "portrait_retouch/page/export/pr_export_progress_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "page/component/common/dialog_route.h"
#include "page/component/common/runner_progress_dialog.h"
#include "portrait_retouch/page/state/pr_page_events.h"

PrExportProgressDialog::PrExportProgressDialog(EventBus& events, std::shared_ptr<AppClock> clock,
                                               std::function<void()> onCancel, QWidget* parent)
    : QFrame(parent), _clock(std::move(clock)), _onCancel(std::move(onCancel)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  std::vector<std::unique_ptr<QWidget>> actions;
  actions.push_back(RunnerProgressDialog::cancelButton([this] { _handleCancel(); }));
  _body = new RunnerProgressDialog(
      RunnerProgressDialogOptions{.progress = 0.0, .message = QStringLiteral("准备开始..."), .maxWidth = kMaxWidth},
      std::move(actions), this);
  layout->addWidget(_body);
  _progressCallback = events.on(QString::fromLatin1(kPrExportProgress), [this](const QVariant& payload) { _onProgress(payload); });
}

QString PrExportProgressDialog::message() const { return _body->messageLabel()->text(); }

void PrExportProgressDialog::_onProgress(const QVariant& payload) {
  // Payloads of another type are ignored, leaving bar and state as they were.
  if (!payload.canConvert<PrExportProgressEvent>()) return;
  const auto event = payload.value<PrExportProgressEvent>();
  _progress = event.progress;
  _body->setProgress(event.progress);
  _body->setMessage(event.message);
  // Removes the cancel button once, on the change from running to finished. _isRunning starts
  // true, so this also works when the first event is already the last.
  if (_isRunning && !event.isRunning) _body->setActions({});
  _isRunning = event.isRunning;
  // The first finished event arms the timer; later ones neither restart nor double it.
  if (!event.isRunning && !_closeTimer) _closeTimer = _clock->singleShot(kCloseDelayMs, [this] { _close(); });
}

void PrExportProgressDialog::_handleCancel() {
  if (_onCancel) _onCancel();
  _close();
}

void PrExportProgressDialog::_close() {
  // The subscription is released before the route ends, so no progress event reaches a dialog that
  // is closing.
  _progressCallback = {};
  DialogRoute::finishOf(this);
}
