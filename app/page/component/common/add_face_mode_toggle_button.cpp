/*
 * Draws a rounded button with a plus or a cross and a label, all chosen by one flag. setActive
 * swaps the texts and requests a new layout and a repaint. sizeHint and paintEvent share the
 * constants and labelFont, so the measured width fits what is drawn. A click leaves the flag alone
 * until setActive is called.
 */
#include "page/component/common/add_face_mode_toggle_button.h"

#include <QFontMetrics>
#include <QPainter>

#include "page/component/common/app_style.h"

namespace {

constexpr int kHeight = 28;
constexpr int kIconBox = 10;
constexpr int kSpacing = 4;
constexpr int kPadding = 10;

QFont labelFont(QFont font) {
  font.setPixelSize(12);
  return font;
}

}  // namespace

AddFaceModeToggleButton::AddFaceModeToggleButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // The flag already starts false; this call is for the text and tooltip that go with it.
  setActive(false);
}

void AddFaceModeToggleButton::setActive(bool active) {
  _active = active;
  setText(active ? QStringLiteral("取消框选") : QStringLiteral("手动框脸"));
  setToolTip(active ? QStringLiteral("退出框选模式") : QStringLiteral("在照片上拖动框选，补检未识别的人脸"));
  // The two labels can differ in width, so the layout has to ask sizeHint again.
  updateGeometry();
  update();
}

QSize AddFaceModeToggleButton::sizeHint() const {
  const int textWidth = QFontMetrics(labelFont(font())).horizontalAdvance(text());
  // A text 48 pixels wide gives 10 * 2 + 10 + 4 + 48 = 82.
  return {kPadding * 2 + kIconBox + kSpacing + textWidth, kHeight};
}

void AddFaceModeToggleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(app_style::kButtonBackground));
  painter.drawRoundedRect(QRectF(rect()), 6, 6);

  const QColor ink(Qt::white);
  // Centred vertically: at a height of 28 the icon starts at (28 - 10) / 2 = 9.
  const QRectF icon(kPadding, (height() - kIconBox) / 2.0, kIconBox, kIconBox);
  painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
  if (_active) {
    // A close cross, drawn smaller than the plus as the glyphs are.
    const QRectF cross = icon.adjusted(1, 1, -1, -1);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  } else {
    painter.drawLine(QPointF(icon.center().x(), icon.top()), QPointF(icon.center().x(), icon.bottom()));
    painter.drawLine(QPointF(icon.left(), icon.center().y()), QPointF(icon.right(), icon.center().y()));
  }
  painter.setFont(labelFont(font()));
  painter.setPen(ink);
  const QRectF textBox(icon.right() + kSpacing, 0, width() - icon.right() - kSpacing, height());
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
}
