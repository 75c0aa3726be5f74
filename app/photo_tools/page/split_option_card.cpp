/*
 * Paints the small picture of a split and the card that carries it, blending the card's look
 * between plain, hovered and chosen. showCard() stores the picture and the chosen state, while the
 * enter, leave and enabled-change events set the hover state. Both go through fadeTo(), which runs
 * one of two animations whose steps call update(). paintEvent() then reads the animations' current
 * values as shares from 0 to 1 and mixes its colours by them, so a half-finished fade paints
 * correctly at any moment.
 */
#include "photo_tools/page/split_option_card.h"

#include <QPainter>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "photo_tools/page/split_preview_core.h"

namespace {

constexpr QRgb kCardSelectedBorder = 0xFF00E64B;
constexpr QRgb kCardBorder = 0xFF4B4B4E;
constexpr int kIconSide = 44;
constexpr int kFadeMs = 120;

}  // namespace

PtSplitIcon splitStripIcon(PtSplitAxisMode orientation, int count) {
  // A count of 1 would give a picture without any cut, so it is drawn as 2 strips.
  const int strips = std::max(count, 2);
  if (orientation == PtSplitAxisMode::Horizontal) return {strips, 1};
  return {1, strips};
}

void paintSplitIcon(QPainter& painter, const QRectF& area, PtSplitIcon icon) {
  // For the card's 44-wide icon the inset frame is 36 wide, so three columns put their cuts 12 and
  // 24 from its left edge.
  const QRectF inset = area.adjusted(4, 4, -4, -4);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 255, 255, 82), 1));
  painter.drawRoundedRect(inset, 2, 2);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor::fromRgba(kSplitGuideBlue), 1));
  const int cols = std::max(icon.cols, 1);
  const int rows = std::max(icon.rows, 1);
  for (int i = 1; i < cols; ++i) {
    const double x = inset.left() + i * inset.width() / cols;
    painter.drawLine(QPointF(x, inset.top()), QPointF(x, inset.bottom()));
  }
  for (int i = 1; i < rows; ++i) {
    const double y = inset.top() + i * inset.height() / rows;
    painter.drawLine(QPointF(inset.left(), y), QPointF(inset.right(), y));
  }
  painter.restore();
}

PtSplitOptionCard::PtSplitOptionCard(const QString& label, QWidget* parent) : QPushButton(label, parent) {
  setFixedHeight(84);
  setMinimumWidth(72);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  for (QVariantAnimation* fade : {&_chosen, &_hover}) {
    fade->setDuration(kFadeMs);
    // Equal ends make both shares read 0 until the first fade.
    fade->setStartValue(0.0);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
}

void PtSplitOptionCard::fadeTo(QVariantAnimation& animation, double target) {
  // The value is read before the ends change, because it is interpolated from them. Starting there
  // lets a fade reversed halfway, say at 0.4, go back from 0.4 instead of jumping to 1 first.
  const double now = animation.currentValue().toDouble();
  animation.stop();
  animation.setStartValue(now);
  animation.setEndValue(target);
  animation.start();
}

void PtSplitOptionCard::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  if (isEnabled()) fadeTo(_hover, 1);
}

void PtSplitOptionCard::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  fadeTo(_hover, 0);
}

void PtSplitOptionCard::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // A card disabled under the pointer loses its highlight here; enabling it again does not restore
  // it, the next enter event does.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) fadeTo(_hover, 0);
}

void PtSplitOptionCard::showCard(PtSplitIcon icon, bool chosen) {
  if (icon.rows == _icon.rows && icon.cols == _icon.cols && chosen == _selected) return;
  _icon = icon;
  // Compared before _selected is overwritten, so a change of picture alone repaints without
  // restarting the fade.
  if (chosen != _selected) fadeTo(_chosen, chosen ? 1 : 0);
  _selected = chosen;
  update();
}

void PtSplitOptionCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double chosen = chosenShare();
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  // The border grows from 1 to 2 wide as the card becomes chosen; the box's inset of 1 leaves room
  // for the outer half of the widest pen.
  painter.setPen(QPen(ptMixedColour(QColor::fromRgba(kCardBorder), QColor::fromRgba(kCardSelectedBorder), chosen), 1 + chosen));
  painter.setBrush(ptMixedColour(QColor(255, 255, 255, 6), QColor(255, 255, 255, 22), hoverShare()));
  painter.drawRoundedRect(box, 6, 6);
  const QRectF iconArea((width() - kIconSide) / 2.0, 8, kIconSide, kIconSide);
  paintSplitIcon(painter, iconArea, _icon);
  painter.setPen(ptMixedColour(QColor::fromRgba(app_style::kSecondaryText), QColor::fromRgba(app_style::kText), chosen));
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  // At the card's height of 84 the icon ends at 52, so the label gets 56 to 80.
  painter.drawText(QRectF(0, iconArea.bottom() + 4, width(), height() - iconArea.bottom() - 8), Qt::AlignCenter,
                   text());
}
