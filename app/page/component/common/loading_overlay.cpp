#include "page/component/common/loading_overlay.h"

#include <QKeyEvent>
#include <QPainter>

#include "page/component/common/runner_progress_dialog.h"
#include "page/component/common/view_util_loading.h"

LoadingOverlay::LoadingOverlay(QWidget* window, std::function<void()> onEscape)
    : QWidget(window), _onEscape(std::move(onEscape)) {
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(window->rect());
  window->installEventFilter(this);
  RunnerProgressDialogOptions options;
  options.maxWidth = LoadingUi::kDialogWidth;
  _dialog = new RunnerProgressDialog(options, {}, this);
  show();
  raise();
  _focusBefore = window->focusWidget();
  setFocus(Qt::PopupFocusReason);
}

void LoadingOverlay::rebuild(const QString& message, std::optional<double> progress, std::function<void()> onCancel) {
  _dialog->setMessage(message);
  _dialog->setProgress(progress);
  const bool hadCancel = static_cast<bool>(_onCancel);
  _onCancel = std::move(onCancel);
  // The button calls whichever handler is current, so it is only made or dropped when that changes.
  if (hadCancel != static_cast<bool>(_onCancel)) {
    std::vector<std::unique_ptr<QWidget>> actions;
    if (_onCancel) {
      actions.push_back(RunnerProgressDialog::cancelButton([this] {
        const std::function<void()> handler = _onCancel;  // the handler may replace itself
        if (handler) handler();
      }));
    }
    _dialog->setActions(std::move(actions));
  }
  _centreDialog();
}

void LoadingOverlay::_centreDialog() {
  const int width = LoadingUi::kDialogWidth;
  const int height = _dialog->hasHeightForWidth() ? _dialog->heightForWidth(width) : _dialog->sizeHint().height();
  _dialog->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void LoadingOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 204));
}

void LoadingOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }  // modal; clicks never dismiss

void LoadingOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    event->ignore();
    return;
  }
  event->accept();
  if (_onEscape) _onEscape();
}

// Without this the focus would pass to the next widget of the window's chain, often one under a dialog, or,
// in a window that is not active (a chooser just closed), to none at all.
void LoadingOverlay::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (_focusBefore && _focusBefore != this && _focusBefore->isVisible()) _focusBefore->setFocus(Qt::PopupFocusReason);
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    _centreDialog();
  }
  return QWidget::eventFilter(watched, event);
}
