/*
 * Paints the tick marks and labels of a ruler, and the plain square between two rulers.
 * showRange() stores the pixel range and asks for a repaint; paintEvent() gets the ticks for that
 * range and the widget's length from splitRulerTicks() and places them. The thickness is divided
 * into an outer band for labels and an inner one for ticks, and the same code serves both
 * directions by swapping the roles of width and height.
 */
#include "photo_tools/page/split_ruler.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "photo_tools/data/split_ruler_steps.h"

namespace {

constexpr double kMajorShare = 0.62;
constexpr double kMinorShare = 0.28;

struct RulerBands {
  double label = 0;  // the band by the outer edge that holds the labels
  double ticks = 0;  // the rest, by the inner edge
};

RulerBands rulerBands(double thickness) {
  const double room = std::max(thickness - 2, 0.0);
  // A thickness of 30 gives the labels 11.4 and the ticks 18.6. On a thin ruler the labels get at
  // least 10, or all but 2 of the thickness when that is less: at 8 they get 6.
  const double label = std::clamp(0.38 * thickness, std::min(room, 10.0), room);
  return {label, std::max(thickness - label, 0.0)};
}

QFont rulerLabelFont() {
  QFont font;
  font.setPixelSize(10);
  return font;
}

// The label's near side, measured from the ruler's outer edge: centred in the label band.
double labelInset(double band, double labelHeight) {
  // A label taller than its band stays at 3: a band of 11.4 and a height of 12 give 1.2, which is
  // raised to 3.
  return std::clamp((band - 3 - labelHeight) / 2 + 3, 3.0, std::max(band - labelHeight, 3.0));
}

}  // namespace

PtSplitRuler::PtSplitRuler(Qt::Orientation axis, QWidget* parent)
    : QWidget(parent), _axis(axis), _colour(QColor::fromRgba(app_style::kSecondaryText)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Qt no longer clears the widget before painting, so paintEvent() has to fill the whole
  // rectangle even when there is nothing to show.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PtSplitRuler::showRange(int total, int start, int end) {
  if (total == _total && start == _start && end == _end) return;
  _total = total;
  _start = start;
  _end = end;
  update();
}

void PtSplitRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kSplitRulerBackground));
  if (_total <= 0) return;
  const bool across = _axis == Qt::Horizontal;
  const double thickness = across ? height() : width();
  const double length = across ? width() : height();
  const RulerBands bands = rulerBands(thickness);
  const QFont font = rulerLabelFont();
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  for (const PtSplitRulerTick& tick : splitRulerTicks(_total, _start, _end, length)) {
    // Ticks start at the inner edge, next to the photo, and reach outwards; with 18.6 for ticks, a
    // major one is about 11.5 long and a minor one about 5.2.
    const double reach = (tick.major ? kMajorShare : kMinorShare) * bands.ticks;
    painter.setPen(QPen(app_style::withOpacity(_colour, tick.major ? 0.92 : 0.55), 1));
    const double at = tick.position;
    if (across)
      painter.drawLine(QPointF(at, thickness), QPointF(at, thickness - reach));
    else
      painter.drawLine(QPointF(thickness, at), QPointF(thickness - reach, at));
    if (!tick.labelled) continue;
    const QString text = QString::number(tick.value);
    const double labelWidth = metrics.horizontalAdvance(text);
    const double labelHeight = metrics.height();
    const double inset = labelInset(bands.label, labelHeight);
    painter.setPen(app_style::withOpacity(_colour, 0.9));
    if (across) {
      // The label is centred on its tick but kept inside the ruler: on a length of 400, a 24-wide
      // label for a tick at 395 starts at 376 instead of 383.
      const double left = std::clamp(at - labelWidth / 2, 0.0, std::max(length - labelWidth, 0.0));
      painter.drawText(QRectF(left, inset, labelWidth, labelHeight), Qt::AlignCenter, text);
      continue;
    }
    // Turned a quarter counter-clockwise: it reads from the bottom up, its lower end at `lower`.
    double lower = at + labelWidth / 2;
    // Near the top the label moves wholly below its tick: at 5 with a width of 24 it covers 5 to
    // 29. Near the bottom it moves above: at 395 on a length of 400 it covers 371 to 395.
    if (lower < labelWidth) lower = at + labelWidth;
    else if (lower > length - 3) lower = std::max(std::min(at, length - 3), labelWidth);
    painter.save();
    // After the rotation the text's x axis runs up the widget from `lower` and its y axis runs
    // right from `inset`. Restoring afterwards keeps the turn from carrying over to the next tick.
    painter.translate(inset, lower);
    painter.rotate(-90);
    painter.drawText(QRectF(0, 0, labelWidth, labelHeight), Qt::AlignCenter, text);
    painter.restore();
  }
}

PtSplitRulerCorner::PtSplitRulerCorner(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PtSplitRulerCorner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kSplitRulerBackground));
  painter.setPen(QColor(255, 255, 255, 20));
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
