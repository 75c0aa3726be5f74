/*
 * Creates a bubble as a child of the target's window, places it beside the target and shows it,
 * all from the constructor. Event filters on the target and the window place it again when either
 * moves or resizes, and painting then draws the arrow on the side chosen last. The close button
 * and the target's destruction both end in the same dismissal, which hides the tip, schedules its
 * deletion and emits the closed signal.
 */
#include "page/component/common/teaching_tip.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRadius = 8;
constexpr int kPadding = 14;
const QColor kBubble(0xFF2C2C2E);

}  // namespace

TeachingTip::TeachingTip(QWidget* target, const QString& title, const QString& text)
    : QWidget(target->window()), _target(target) {
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  // Room for the arrow is kept at both top and bottom, so the height is the same whichever side it
  // ends up on.
  layout->setContentsMargins(kPadding, kPadding + kArrowSize, kPadding, kPadding + kArrowSize);
  layout->setSpacing(6);
  auto* header = new QHBoxLayout();
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setStyleSheet(QStringLiteral("font-weight: 600; background: transparent;"));
  titleLabel->setWordWrap(true);
  header->addWidget(titleLabel, 1);
  _close = new QToolButton(this);
  _close->setText(QStringLiteral("✕"));
  _close->setAccessibleName(QStringLiteral("关闭"));
  _close->setFocusPolicy(Qt::NoFocus);
  header->addWidget(_close, 0, Qt::AlignTop);
  layout->addLayout(header);
  auto* body = new QLabel(text, this);
  body->setWordWrap(true);
  body->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200); background: transparent;"));
  body->setVisible(!text.isEmpty());
  layout->addWidget(body);
  connect(_close, &QToolButton::clicked, this, &TeachingTip::_dismiss);
  // The tip follows its target and goes with it.
  target->installEventFilter(this);
  parentWidget()->installEventFilter(this);
  connect(target, &QObject::destroyed, this, &TeachingTip::_dismiss);
  // The wrapped labels make the height depend on the width; it must be settled before placing,
  // which reads it.
  resize(kWidth, heightForWidth(kWidth));
  _place();
  show();
  raise();
}

// The tip deletes itself when dismissed, so callers get a QPointer that turns null then.
QPointer<TeachingTip> TeachingTip::showFor(QWidget* target, const QString& title, const QString& text) {
  if (target == nullptr) return nullptr;
  return new TeachingTip(target, title, text);
}

void TeachingTip::_dismiss() {
  hide();
  // Deferred because the call may come from the close button's own click signal, while that child
  // is still in use.
  deleteLater();
  Q_EMIT closed();
}

void TeachingTip::_place() {
  if (_target == nullptr) return;
  QWidget* window = parentWidget();
  const QRect target(_target->mapTo(window, QPoint(0, 0)), _target->size());
  // With the target's bottom at 580, a tip 100 high and a window 640 high, 680 > 640 puts the tip
  // above.
  _pointsDown = target.bottom() + height() > window->height();
  // Centred on the target, then kept inside the window: a centre at x = 50 gives 50 - 140 = -90,
  // raised to 0. The lower bound is applied last, so in a window narrower than the tip the left
  // edge stays visible.
  const int left = std::max(0, std::min(target.center().x() - width() / 2, window->width() - width()));
  move(left, _pointsDown ? target.top() - height() : target.bottom() + 1);
  update();
}

bool TeachingTip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) _place();
  return QWidget::eventFilter(watched, event);
}

void TeachingTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bubble = QRectF(rect()).adjusted(0, kArrowSize, 0, -kArrowSize);
  QPainterPath path;
  path.addRoundedRect(bubble, kRadius, kRadius);
  // The arrow points at the target's centre.
  const qreal arrowX = _target ? _target->mapTo(parentWidget(), QPoint(_target->width() / 2, 0)).x() - x() : width() / 2.0;
  QPolygonF arrow;
  if (_pointsDown) {
    arrow << QPointF(arrowX - kArrowSize, bubble.bottom()) << QPointF(arrowX, height()) << QPointF(arrowX + kArrowSize, bubble.bottom());
  } else {
    arrow << QPointF(arrowX - kArrowSize, bubble.top()) << QPointF(arrowX, 0) << QPointF(arrowX + kArrowSize, bubble.top());
  }
  // Merges the rounded box and the triangle into one outline, so they are filled as a single
  // shape.
  path.addPolygon(arrow);
  painter.fillPath(path.simplified(), kBubble);
}
