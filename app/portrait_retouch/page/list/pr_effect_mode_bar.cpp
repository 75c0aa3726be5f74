/*
 * Draws a dark rounded bar holding two fixed-size segments, each of which paints its own glyph and
 * label. The left one is built as chosen and gets no click handler; the right one passes its click
 * to the function given to the constructor. The chosen flag is set once when a segment is built,
 * so a click never changes the look.
 */
#include "portrait_retouch/page/list/pr_effect_mode_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "portrait_retouch/page/painters/pr_toolbar_glyph_painter.h"

namespace {

constexpr int kInset = 2;
constexpr double kRadius = 2;
constexpr int kTextPixelSize = 11;
constexpr int kIconGap = 5;

// One segment: its glyph, 5 of space and its label, centred; the chosen one on a white 12 % background.
class Segment final : public QAbstractButton {
 public:
  Segment(PrToolbarGlyph glyph, double glyphSize, bool chosen, QString text, QWidget* parent)
      : QAbstractButton(parent), _glyph(glyph), _glyphSize(glyphSize), _chosen(chosen) {
    setText(std::move(text));
    setCursor(Qt::PointingHandCursor);
    // Leaves kInset of the bar free above and below: 26 - 2 * 2 = 22 pixels.
    setFixedSize(PrEffectModeBar::kSegmentWidth, PrEffectModeBar::kHeight - 2 * kInset);
    QFont small = font();
    small.setPixelSize(kTextPixelSize);
    setFont(small);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_chosen) {
      QPainterPath back;
      back.addRoundedRect(QRectF(rect()), kRadius, kRadius);
      painter.fillPath(back, QColor(255, 255, 255, 31));
    }
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // Glyph, gap and label are centred as one block: an 11-pixel glyph with a 33-pixel label makes
    // 49, so in 85 pixels the glyph starts at 18 and the label at 34.
    const double total = _glyphSize + kIconGap + textWidth;
    const double left = (width() - total) / 2;
    paintPrToolbarGlyph(painter, _glyph, QRectF(left, (height() - _glyphSize) / 2, _glyphSize, _glyphSize), Qt::white);
    // Only the label dims when not chosen; the glyph is white in both segments.
    painter.setPen(_chosen ? QColor(Qt::white) : QColor(255, 255, 255, 128));
    painter.drawText(QRectF(left + _glyphSize + kIconGap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
  }

 private:
  PrToolbarGlyph _glyph;
  double _glyphSize;
  bool _chosen;
};

}  // namespace

PrEffectModeBar::PrEffectModeBar(std::function<void()> onRealtimeTap, QWidget* parent)
    : QWidget(parent), _onRealtimeTap(std::move(onRealtimeTap)) {
  // 2 * 85 + 2 * 2 = 174 pixels, just what both segments and the margins take.
  setFixedSize(2 * kSegmentWidth + 2 * kInset, kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->setSpacing(0);
  _whole = new Segment(PrToolbarGlyph::WholeEffect, 11, true, QStringLiteral("全效果"), this);
  _whole->setObjectName(QStringLiteral("wholeEffect"));
  row->addWidget(_whole);
  _realtime = new Segment(PrToolbarGlyph::ColorWheel, 12, false, QStringLiteral("实时调色"), this);
  _realtime->setObjectName(QStringLiteral("realtimeColor"));
  connect(_realtime, &QAbstractButton::clicked, this, [this] {
    // An empty function is allowed; the tap then does nothing.
    if (_onRealtimeTap) _onRealtimeTap();
  });
  row->addWidget(_realtime);
}

void PrEffectModeBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath back;
  back.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(back, QColor(0, 0, 0, 102));
}
