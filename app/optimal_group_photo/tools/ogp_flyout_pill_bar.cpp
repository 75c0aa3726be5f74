/*
 * Paints a row of equal segments with one lit, and reports which one was clicked. Painting and hit
 * testing both take their geometry from segmentRect, so what is drawn and what reacts stay
 * aligned. A click only calls the callback; the lit segment changes when setSelected is called.
 */
#include "optimal_group_photo/tools/ogp_flyout_pill_bar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kInset = (OgpFlyoutPillBar::kHeight - OgpFlyoutPillBar::kSegmentHeight) / 2;
constexpr int kBadgeOverhang = 4;

}  // namespace

OgpFlyoutPillBar::OgpFlyoutPillBar(QStringList labels, int selected, std::function<void(int)> onSelect,
                                   QSet<int> newBadges, QWidget* parent)
    : QWidget(parent), _labels(std::move(labels)), _selected(selected), _onSelect(std::move(onSelect)),
      _newBadges(std::move(newBadges)) {
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
}

// Does not call the callback, so the callback itself may use it without recursion. An index
// outside the labels lights no segment.
void OgpFlyoutPillBar::setSelected(int index) {
  _selected = index;
  update();
}

QRect OgpFlyoutPillBar::segmentRect(int index) const {
  if (_labels.isEmpty()) return {};
  // The empty check above keeps this from dividing by zero.
  const double width = (this->width() - 2.0 * kInset) / _labels.size();
  const int left = kInset + qRound(index * width);
  // Both edges are rounded from the running position, so neighbours meet without gaps: 100 pixels
  // for 3 labels give widths 33, 34 and 33.
  const int right = kInset + qRound((index + 1) * width);
  return {left, kInset, right - left, kSegmentHeight};
}

void OgpFlyoutPillBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
  QFont font = painter.font();
  font.setPixelSize(11);
  for (int i = 0; i < _labels.size(); ++i) {
    const QRect segment = segmentRect(i);
    const bool lit = i == _selected;
    if (lit) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0x3A, 0x3A, 0x3E));
      painter.drawRoundedRect(QRectF(segment), 6, 6);
    }
    painter.setFont(font);
    painter.setPen(lit ? QColor(Qt::white) : QColor(255, 255, 255, 128));
    const QString text = QFontMetrics(font).elidedText(_labels[i], Qt::ElideRight, segment.width() - 8);
    painter.drawText(segment, Qt::AlignCenter, text);
  }
  QFont badgeFont = font;
  badgeFont.setPixelSize(8);
  badgeFont.setBold(true);
  // Badges get their own pass after the segments; otherwise the next segment's lit pill could
  // cover the part that hangs over.
  for (int i : _newBadges) {
    if (i < 0 || i >= _labels.size()) continue;
    const QRect segment = segmentRect(i);
    const QRect badge(segment.right() - 24 + kBadgeOverhang, 0, 24, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x3B, 0x30));
    painter.drawRoundedRect(QRectF(badge), 6, 6);
    painter.setFont(badgeFont);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("NEW"));
  }
}

void OgpFlyoutPillBar::mouseReleaseEvent(QMouseEvent* event) {
  for (int i = 0; i < _labels.size(); ++i) {
    // A release on the inset around the segments matches none and is ignored.
    if (!segmentRect(i).contains(event->position().toPoint())) continue;
    if (_onSelect) _onSelect(i);
    return;
  }
}
