/*
 * Copies the watched widget's position and width whenever the event filter sees it move, resize,
 * show or change stacking order, and paints a vertical fade over its top edge.
 */
#include "smart_pick/page/detail/sp_title_bar_shadow.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

SpTitleBarShadow::SpTitleBarShadow(QWidget* below) : QWidget(below->parentWidget()), _below(below) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  _below->installEventFilter(this);
  _follow();
}

bool SpTitleBarShadow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _below && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                            event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange)) {
    _follow();
  }
  return QWidget::eventFilter(watched, event);
}

void SpTitleBarShadow::_follow() {
  // The watched widget is a sibling and can be destroyed first; the QPointer is then null.
  if (!_below) return;
  setGeometry(_below->x(), _below->y(), _below->width(), kDepth);
  // Raising the watched widget would cover the strip, so it goes back on top here.
  raise();
}

void SpTitleBarShadow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient fade(0, 0, 0, height());
  fade.setColorAt(0, QColor(0, 0, 0, kTopAlpha));
  fade.setColorAt(1, QColor(0, 0, 0, 0));
  painter.fillRect(rect(), fade);
}
