/*
 * Draws a three-value selector and handles its mouse input. dotCentre() gives the positions that
 * both the painting and the hit test in _valueAt() use, so what is drawn and what can be clicked
 * stay together at any width. Mouse moves keep the hovered value and a left release sets the
 * chosen one; both then ask for a repaint, which reads the two fields.
 */
#include "page/eye_detection/eye_closed_strictness_strip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace {

constexpr std::array kStrictnessValues{EyeClosedStrictness::Loose, EyeClosedStrictness::Medium,
                                       EyeClosedStrictness::Strict};
constexpr int kCaptionHeight = 20;
// The dots' centres lie at y = 36 in a strip 70 pixels high, which leaves room for the labels
// beneath.
constexpr int kDotRow = kCaptionHeight + 16;
constexpr int kEdge = 14;

}  // namespace

EyeClosedStrictnessStrip::EyeClosedStrictnessStrip(std::function<void(EyeClosedStrictness)> onChoose, QWidget* parent)
    : QWidget(parent), _onChoose(std::move(onChoose)) {
  setObjectName(QStringLiteral("strictnessStrip"));
  // Without tracking, Qt sends move events only while a button is held, and hovering would not
  // show.
  setMouseTracking(true);
  setFixedHeight(kCaptionHeight + kBandHeight);
  setCursor(Qt::PointingHandCursor);
}

// Does not call _onChoose, so a value set from code is not reported back as a user's choice.
void EyeClosedStrictnessStrip::setChosen(EyeClosedStrictness strictness) {
  _chosen = strictness;
  update();
}

QPoint EyeClosedStrictnessStrip::dotCentre(EyeClosedStrictness strictness) const {
  // At a width of 260 the dots are centred at x = 14, 130 and 246.
  const int left = kEdge;
  const int right = width() - kEdge;
  switch (strictness) {
    case EyeClosedStrictness::Loose:
      return {left, kDotRow};
    case EyeClosedStrictness::Medium:
      return {(left + right) / 2, kDotRow};
    case EyeClosedStrictness::Strict:
      return {right, kDotRow};
  }
  return {};
}

std::optional<EyeClosedStrictness> EyeClosedStrictnessStrip::_valueAt(QPoint at) const {
  for (EyeClosedStrictness value : kStrictnessValues) {
    const QPoint centre = dotCentre(value);
    // The target reaches 24 pixels to either side of the dot and down over its label: at a width
    // of 260, Medium takes x from 106 to 154. Where a narrow strip makes targets overlap, the
    // earlier value in kStrictnessValues wins.
    if (std::abs(at.x() - centre.x()) <= 24 && at.y() >= kCaptionHeight && at.y() <= height()) return value;
  }
  return std::nullopt;
}

void EyeClosedStrictnessStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont caption = font();
  caption.setPointSizeF(12);
  painter.setFont(caption);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, width(), kCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("闭眼判定"));
  // Drawn before the dots, whose opaque fill then covers the track where they sit.
  painter.fillRect(QRectF(kEdge, kDotRow - 1, width() - 2 * kEdge, 2), QColor(255, 255, 255, 36));
  const QColor green = QColor::fromRgba(kChosenGreen);
  for (EyeClosedStrictness value : kStrictnessValues) {
    const QPointF centre = dotCentre(value);
    const bool chosen = value == _chosen;
    if (chosen) {
      QColor glow = green;
      glow.setAlphaF(0.45);
      painter.setPen(Qt::NoPen);
      painter.setBrush(glow);
      painter.drawEllipse(centre, 10.5, 10.5);
      painter.setBrush(green);
      painter.drawEllipse(centre, 6.5, 6.5);
    } else {
      painter.setPen(QPen(QColor(255, 255, 255, _hovered == value ? 128 : 82), 1.4));
      painter.setBrush(QColor(40, 40, 40));
      painter.drawEllipse(centre, 5, 5);
    }
    QFont label = font();
    label.setPointSizeF(11);
    label.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
    painter.setFont(label);
    painter.setPen(chosen ? green : QColor(255, 255, 255, 122));
    const int labelWidth = QFontMetrics(label).horizontalAdvance(eyeClosedLabel(value));
    int x = int(centre.x()) - labelWidth / 2;
    // The outer labels are aligned with the strip's edges instead of their dots, which are 14
    // pixels in, so a wider label is not cut off.
    if (value == EyeClosedStrictness::Loose) x = 0;
    if (value == EyeClosedStrictness::Strict) x = width() - labelWidth;
    painter.drawText(QRect(x, kDotRow + 10, labelWidth, height() - kDotRow - 10), Qt::AlignLeft | Qt::AlignTop,
                     eyeClosedLabel(value));
  }
}

void EyeClosedStrictnessStrip::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<EyeClosedStrictness> over = _valueAt(event->position().toPoint());
  if (over != _hovered) {
    _hovered = over;
    update();
  }
}

void EyeClosedStrictnessStrip::leaveEvent(QEvent*) {
  _hovered.reset();
  update();
}

void EyeClosedStrictnessStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::optional<EyeClosedStrictness> value = _valueAt(event->position().toPoint());
  if (!value) return;
  // The choice is stored before the callback runs, so chosen() already returns the new value
  // inside it. Choosing the current value again is reported too.
  setChosen(*value);
  if (_onChoose) _onChoose(*value);
}
