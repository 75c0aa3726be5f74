/*
 * Paints the card by hand and keeps its two texts in child labels. All movement depends on the
 * hover progress and the pressed flag: face turns them into the card's rectangle, paintEvent draws
 * from it, and placeTexts shifts the labels with it. Enter and leave events start the animation,
 * whose steps store the progress and call placeTexts, which also asks for the repaint. A tap is a
 * left press followed by a left release inside the card.
 */
#include "photo_tools/page/pt_tool_entry_card.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include "page/component/common/app_style.h"
#include "page/component/icon_font/icon_font.h"
#include "photo_tools/page/pt_dialog_parts.h"

namespace {

constexpr double kDefaultIconSize = 40;
constexpr double kRise = 3;
constexpr double kCorner = 12;
constexpr int kTextLeft = PtToolEntryCard::kStripWidth + 14;
constexpr int kTextRight = 16;

// At most `lines` lines of `text` in `width`, the last one cut with an ellipsis when more would follow.
QString elidedLines(const QString& text, const QFont& font, int width, int lines) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList shown;
  int start = 0;
  while (shown.size() < lines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    start = line.textStart();
    shown.append(text.mid(start, line.textLength()));
  }
  // Another line is valid only if text remains. When two lines are allowed and the text wraps to
  // three, the second is replaced by everything from its start onwards, cut to the width with an
  // ellipsis.
  const bool more = layout.createLine().isValid();
  layout.endLayout();
  if (more && !shown.isEmpty())
    shown.last() = QFontMetrics(font).elidedText(text.mid(start), Qt::ElideRight, width);
  return shown.join('\n');
}

}  // namespace

PtToolEntryCard::PtToolEntryCard(PtToolEntryCardFields fields, QWidget* parent)
    : QWidget(parent), _fields(std::move(fields)) {
  setFixedSize(kSize);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  _title = new QLabel(this);
  _title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 700; background: transparent;"));
  _description = new QLabel(this);
  _description->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                                  .arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  _description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (QLabel* label : {_title, _description}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  _animation = new QVariantAnimation(this);
  _animation->setDuration(kAnimationMs);
  _animation->setEasingCurve(QEasingCurve::OutCubic);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _hover = value.toDouble();
    placeTexts();
  });
  elideTexts();
}

PtToolEntryCard::~PtToolEntryCard() = default;

void PtToolEntryCard::elideTexts() {
  // 300 - 90 - 16 leaves 194 pixels for both texts. The card's size is fixed, so cutting them once
  // in the constructor is enough.
  const int width = kSize.width() - kTextLeft - kTextRight;
  _title->setText(_title->fontMetrics().elidedText(_fields.title, Qt::ElideRight, width));
  _title->setToolTip(_fields.title);
  _description->setText(elidedLines(_fields.description, _description->font(), width, 2));
}

void PtToolEntryCard::resizeEvent(QResizeEvent*) { placeTexts(); }

QRectF PtToolEntryCard::face() const {
  const double rise = _pressed ? 0 : kRise * _hover;
  // At rest the face spans y 7 to 112 of the 116, fully hovered 4 to 109. The height stays 105,
  // and a press drops it to the rest position whatever the hover progress.
  return QRectF(rect()).adjusted(4, 4 - rise + kRise, -4, -4 - rise);
}

void PtToolEntryCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = face();
  // The shadow grows with the hover look.
  for (int ring = 3; ring >= 1; --ring) {
    painter.setPen(Qt::NoPen);
    // The rings overlap, widest first, so the shadow darkens towards the card: alpha 6, 9 and 18
    // at rest, 13, 20 and 40 when hovered.
    painter.setBrush(QColor(0, 0, 0, int(18 + 22 * _hover) / ring));
    painter.drawRoundedRect(card.adjusted(-ring, -ring + 2, ring, ring + 2), kCorner + ring, kCorner + ring);
  }
  const QColor accent = QColor::fromRgba(kHoverAccent);
  QColor background(0x2A, 0x2A, 0x2E, _pressed ? 150 : 255);
  QPainterPath shape;
  shape.addRoundedRect(card, kCorner, kCorner);
  painter.fillPath(shape, background);
  painter.save();
  // The clip rounds the strip's left corners. It is undone before the border is drawn, or the
  // outer half of that stroke would be cut off.
  painter.setClipPath(shape);
  const QRectF strip(card.left(), card.top(), kStripWidth, card.height());
  painter.fillRect(strip, ptMixedColour(QColor(0x36, 0x36, 0x3A), app_style::withOpacity(accent, 0.18), _hover));
  painter.restore();
  painter.setPen(QPen(ptMixedColour(QColor(0x3A, 0x3A, 0x3E), accent, _hover), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
  const double iconSize = _fields.iconSize.value_or(kDefaultIconSize);
  const QColor glyphColour = ptMixedColour(QColor(Qt::white), accent, _hover);
  const QPixmap glyph = IconFont::render(_fields.icon, glyphColour.name(QColor::HexRgb), iconSize, devicePixelRatioF());
  const QSizeF glyphSize = QSizeF(glyph.size()) / glyph.devicePixelRatio();
  painter.drawPixmap(QPointF(strip.center().x() - glyphSize.width() / 2, strip.center().y() - glyphSize.height() / 2),
                     glyph);
}

void PtToolEntryCard::placeTexts() {
  // The texts ride with the face.
  const int width = kSize.width() - kTextLeft - kTextRight;
  // This is 0 at rest and -3 at full hover, rounded because label geometry takes whole pixels.
  const int lift = int(std::lround(face().top() - (4 + kRise)));
  _title->setGeometry(kTextLeft, 26 + lift, width, 28);
  // Two lines at 1.35 times the 12-pixel size.
  _description->setGeometry(kTextLeft, 60 + lift, width, 34);
  update();
}

void PtToolEntryCard::animateHoverTo(double target) {
  _animation->stop();
  // Starting from the current progress lets a reversal midway continue without a jump.
  _animation->setStartValue(_hover);
  _animation->setEndValue(target);
  _animation->start();
}

void PtToolEntryCard::enterEvent(QEnterEvent*) { animateHoverTo(1); }

void PtToolEntryCard::leaveEvent(QEvent*) {
  // Leaving cancels the press, so a later release does not count as a tap.
  if (_pressed) {
    _pressed = false;
    placeTexts();
  }
  animateHoverTo(0);
}

void PtToolEntryCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  placeTexts();
}

void PtToolEntryCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_pressed) return;
  _pressed = false;
  placeTexts();
  // The pressed look is already undone when the callback runs. A release outside the card or an
  // empty onTap does nothing.
  if (rect().contains(event->position().toPoint()) && _fields.onTap) _fields.onTap();
}
