/*
 * Provides the hand-painted segment button of a flyout, the bar that shares its width among such
 * buttons, and the row that puts a label before a control. A button's selected state is fixed at
 * construction, so a changed choice needs a new button. Hover runs through one animation: enter
 * and leave events set its target, each tick stores the level and asks for a repaint, and painting
 * only reads that level.
 */
#include "page/component/common/pick_list_flyout_parts.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kGlyphSize = 12;
constexpr int kGlyphGap = 4;
constexpr int kSideSpace = 1;
constexpr int kLabelWidth = 44;
// Opaque here; painting lowers the alpha to 0.35 for the fill and 0.5 for the border.
constexpr QRgb kSelectedGreen = 0xFF00E64B;

QFont segmentFont(QFont font) {
  font.setPointSizeF(11);
  return font;
}

// Interpolates each channel linearly, alpha included: alpha 0 towards 18 at an amount of 0.5 gives
// 9.
QColor mix(const QColor& from, const QColor& to, qreal amount) {
  const auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                channel(from.alpha(), to.alpha()));
}

}  // namespace

PickListSegmentButton::PickListSegmentButton(SegmentGlyph glyph, const QString& text, std::function<void()> action,
                                     bool selected, QWidget* parent)
    : QAbstractButton(parent), _glyph(std::move(glyph)), _selected(selected), _light(new QVariantAnimation(this)) {
  setText(text);
  setFont(segmentFont(font()));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _light->setDuration(120);
  connect(_light, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _hover = value.toReal();
    update();
  });
  // The action moves into the connection and lives as long as it does; an empty action makes a
  // click do nothing here.
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

// Sides 2, inner padding 12, glyph 12 and gap 4 are added to the text, so a text 30 wide asks for
// 60. The glyph's room is counted even for a button without a glyph.
QSize PickListSegmentButton::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  return {2 * kSideSpace + 2 * 6 + kGlyphSize + kGlyphGap + textWidth, kFaceHeight};
}

void PickListSegmentButton::_lightTo(qreal hover) {
  _light->stop();
  // Starts from the level reached so far: a pointer that leaves at 0.5 fades from 0.5 to 0,
  // without a jump to 1 first.
  _light->setStartValue(_hover);
  _light->setEndValue(hover);
  _light->start();
}

void PickListSegmentButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  _lightTo(1);
}

void PickListSegmentButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  _lightTo(0);
}

void PickListSegmentButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half pixel keeps the 1-wide border stroke, which is centred on its path, inside the
  // widget.
  const QRectF face = QRectF(rect()).adjusted(kSideSpace + 0.5, 0.5, -kSideSpace - 0.5, -0.5);
  const QColor green = QColor::fromRgba(kSelectedGreen);
  QColor fill = mix(QColor(255, 255, 255, 0), QColor(255, 255, 255, qRound(255 * 0.07)), _hover);
  QColor border(0, 0, 0, 0);
  // Selection replaces the hover tint, so a selected segment looks the same with or without the
  // pointer on it.
  if (_selected) {
    fill = green;
    fill.setAlphaF(0.35f);
    border = green;
    border.setAlphaF(0.5f);
  }
  painter.setPen(border.alpha() > 0 ? QPen(border, 1) : Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(face, 4, 4);

  const QColor content(255, 255, 255, qRound(255 * 0.92));
  const int textWidth = fontMetrics().horizontalAdvance(text());
  // Glyph and text are centred as one group: a text 30 wide makes 46 with the glyph, so drawing
  // starts 23 left of the centre.
  const qreal contentWidth = (_glyph ? kGlyphSize + kGlyphGap : 0) + textWidth;
  qreal left = face.center().x() - contentWidth / 2;
  if (_glyph) {
    _glyph(painter, QRectF(left, face.center().y() - kGlyphSize / 2.0, kGlyphSize, kGlyphSize), content);
    left += kGlyphSize + kGlyphGap;
  }
  painter.setPen(content);
  painter.drawText(QRectF(left, face.top(), textWidth + 1, face.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

PickListSegmentButton* pickListSegBtn(SegmentGlyph glyph, const QString& text, std::function<void()> action,
                                      bool selected) {
  return new PickListSegmentButton(std::move(glyph), text, std::move(action), selected);
}

QWidget* pickListSegmentBar(const std::vector<QWidget*>& buttons) {
  auto* bar = new QFrame;
  bar->setObjectName(QStringLiteral("pickListSegmentBar"));
  // The selector names the bar, so its background does not cascade to the buttons inside.
  bar->setStyleSheet(QStringLiteral("QFrame#pickListSegmentBar { background: rgba(0, 0, 0, 71); border-radius: 5px; }"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);
  for (QWidget* button : buttons) row->addWidget(button, 1);
  return bar;
}

QWidget* pickListFlyoutRow(QWidget* control, const QString& label) {
  // Created without a parent, so the caller must place or delete it. The layout makes the label
  // and the control its children.
  auto* rowWidget = new QWidget;
  auto* row = new QHBoxLayout(rowWidget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* name = new QLabel(label);
  name->setFixedWidth(kLabelWidth);
  QFont font = name->font();
  font.setPointSizeF(11);
  name->setFont(font);
  name->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 199);"));
  row->addWidget(name);
  row->addWidget(control, 1);
  return rowWidget;
}
