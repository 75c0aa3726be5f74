/*
 * Wraps a child widget, follows drags over it with a highlight, and passes dropped local files to
 * a handler coroutine. Enter, move and drop each ask acceptsDrops anew, so the answer may change
 * during a drag. setDragging keeps the flag and the highlight's visibility together. The handler
 * runs detached from the drop event, which returns without waiting for it to finish.
 */
#include "page/component/common/desktop_image_drop_target.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <exception>

namespace {

// Drawn over the child while something is dragged over it; the pointer passes through.
class DropHighlight : public QWidget {
 public:
  explicit DropHighlight(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor blue(0x1E, 0x88, 0xFF);
    QColor fill = blue;
    fill.setAlphaF(0.12f);
    painter.fillRect(rect(), fill);
    painter.setPen(QPen(blue, 2));
    // Inset by 1 because the 2-wide pen is centred on the rectangle's edge; without it half the
    // border would fall outside the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

}  // namespace

DesktopImageDropTarget::DesktopImageDropTarget(QWidget* child, OnDrop onDrop, TopmostProbe isTopmost,
                                               std::optional<bool> enable, QWidget* parent)
    : QWidget(parent), _child(child), _onDrop(std::move(onDrop)), _isTopmost(std::move(isTopmost)) {
  _child->setParent(this);
  _highlight = new DropHighlight(this);
  _highlight->hide();
  // Comes after the highlight is created, since disabling calls setDragging, which uses it.
  setEnable(enable);
}

// An unset value counts as enabled. Disabling in the middle of a drag also takes the highlight
// away.
void DesktopImageDropTarget::setEnable(std::optional<bool> enable) {
  _enable = enable;
  setAcceptDrops(_enable.value_or(true));
  if (!_enable.value_or(true)) setDragging(false);
}

// Without a probe the target counts as being on top.
bool DesktopImageDropTarget::acceptsDrops() const {
  return _enable.value_or(true) && (!_isTopmost || _isTopmost(this));
}

std::vector<DropItem> DesktopImageDropTarget::dropItemsOf(const QMimeData* mimeData) {
  std::vector<DropItem> items;
  if (mimeData == nullptr) return items;
  for (const QUrl& url : mimeData->urls()) {
    // The drop reports no folder flag here; expansion looks each path's type up.
    if (url.isLocalFile()) items.push_back({url.toLocalFile(), false});
  }
  return items;
}

void DesktopImageDropTarget::setDragging(bool dragging) {
  _dragging = dragging;
  _highlight->setVisible(dragging);
  if (dragging) _highlight->raise();
}

void DesktopImageDropTarget::dragEnterEvent(QDragEnterEvent* event) {
  // Only the presence of URLs is checked here; which of them are local files is sorted out on
  // drop.
  if (!acceptsDrops() || !event->mimeData()->hasUrls()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  setDragging(true);
}

void DesktopImageDropTarget::dragMoveEvent(QDragMoveEvent* event) {
  // Asked on each move because a dialog may open over the page while the drag is under way.
  if (!acceptsDrops()) {
    setDragging(false);
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void DesktopImageDropTarget::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void DesktopImageDropTarget::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the highlight has to be cleared here, whether or not
  // the drop is taken.
  setDragging(false);
  if (!acceptsDrops()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  std::vector<DropItem> items = dropItemsOf(event->mimeData());
  if (items.empty() || !_onDrop) return;
  // The task is not awaited: a QCoro task starts at once and carries on after its Task object is
  // gone.
  deliver(std::move(items));
}

// Apart from copying the handler at the start, this uses no member, so the coroutine does not need
// the target once the handler is running.
QCoro::Task<> DesktopImageDropTarget::deliver(std::vector<DropItem> items) {
  // Copied: the caller may replace the target while its handler runs.
  const OnDrop onDrop = _onDrop;
  try {
    co_await onDrop(std::move(items));
  } catch (const std::exception& error) {
    // The handler reports its own failures; one that escapes must not leave the event loop.
    qWarning("drop handler failed: %s", error.what());
  }
}

void DesktopImageDropTarget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // There is no layout, so the child and the highlight are sized by hand to fill the target.
  _child->setGeometry(rect());
  _highlight->setGeometry(rect());
}
