#include "page/component/common/my_floating_dialog.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The view's size: its hint, bounded by its maximum, with the height that its width needs.
QSize boxSizeOf(const QWidget& box) {
  const QSize hint = box.sizeHint().expandedTo(box.minimumSize());
  const int width = std::min(hint.width(), box.maximumWidth());
  const int wantedHeight = box.hasHeightForWidth() ? box.heightForWidth(width) : hint.height();
  const int height = std::min(std::max(wantedHeight, box.minimumHeight()), box.maximumHeight());
  return {width, height};
}

}  // namespace

MyFloatingDialog::MyFloatingDialog(bool draggable, QWidget* parent) : QWidget(parent), _draggable(draggable) {}

void MyFloatingDialog::setChild(std::unique_ptr<QWidget> child) {
  if (_child != nullptr) {
    _child->hide();
    _child->deleteLater();
  }
  _topLeft.reset();
  _measuredSize.reset();
  _moved = false;
  _child = child.release();
  if (_child == nullptr) return;
  _child->setParent(this);
  _child->installEventFilter(this);
  _child->show();
  remeasure();
}

QRect MyFloatingDialog::boxGeometry() const {
  if (_child == nullptr || !_measuredSize) return {};
  return _child->geometry();
}

void MyFloatingDialog::remeasure() {
  if (_child == nullptr) return;
  const QSize size = boxSizeOf(*_child);
  if (size.isEmpty()) return;  // nothing to place yet; the next layout change tries again
  const bool sizeChanged = !_measuredSize || *_measuredSize != size;
  _measuredSize = size;
  _child->resize(size);
  if (sizeChanged && !_moved) _topLeft.reset();
  _placeBox();
}

void MyFloatingDialog::_placeBox() {
  if (_child == nullptr || !_measuredSize) return;
  if (!_topLeft) {
    _topLeft = QPointF((width() - _measuredSize->width()) / 2.0, (height() - _measuredSize->height()) / 2.0);
  }
  _child->move(_topLeft->toPoint());
}

void MyFloatingDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new window size re-centres a view the user has not moved.
  if (!_moved) _topLeft.reset();
  _placeBox();
}

bool MyFloatingDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _child) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::LayoutRequest:
      // Measured once the view's layout has settled.
      QTimer::singleShot(0, this, &MyFloatingDialog::remeasure);
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return _handleDrag(event);
    default:
      return QWidget::eventFilter(watched, event);
  }
}

// Presses that the view leaves unhandled end here and never reach the barrier under it; presses beside the
// view go on to the barrier.
void MyFloatingDialog::mousePressEvent(QMouseEvent* event) {
  if (_child != nullptr && _child->geometry().contains(event->position().toPoint())) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool MyFloatingDialog::_handleDrag(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPointF position = mapFromGlobal(mouse->globalPosition());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (_draggable && mouse->button() == Qt::LeftButton) _dragOrigin = position;
      return false;
    case QEvent::MouseMove:
      if (!_dragOrigin || !_topLeft) return false;
      _moved = true;
      _topLeft = *_topLeft + (position - *_dragOrigin);
      _dragOrigin = position;
      _placeBox();
      return true;
    default:
      _dragOrigin.reset();
      return false;
  }
}
