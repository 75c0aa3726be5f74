/*
 * Paints the curve editor's canvas and maps channel numbers to point lists, colours and gradients.
 * Channel 0 is the parametric curve, drawn from a table with split marks and hover feedback;
 * channels 1 to 5 are point curves, drawn from a spline table with their points. prPaintCurve lays
 * down background, histogram, grid and curve inside a clip, then lifts the clip for the marks.
 * Curve coordinates run from 0 to 1 with output growing upwards, so each drawing step flips y
 * within the square from prCurveSquare. The state pointer in the input must be set.
 */
#include "portrait_retouch/page/painters/pr_curve_painter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

#include "portrait_retouch/page/painters/pr_curve_tables.h"

namespace {

constexpr double kInset = 4;
// 1025 points make 1024 equal steps, so both ends of the curve, 0 and 1, are sampled exactly.
constexpr int kPolylinePoints = 1025;

QColor whiteAt(double alpha) {
  QColor c(Qt::white);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// Channels without a pair, such as 0 and 2, keep the flat background already painted.
std::optional<std::pair<QColor, QColor>> channelGradient(int channel) {
  switch (channel) {
    case 1: return std::pair{QColor(0x3A3A3A), QColor(0x0E0E0E)};
    case 3: return std::pair{QColor(0x3A1515), QColor(0x0E2A15)};
    case 4: return std::pair{QColor(0x153A15), QColor(0x2A0E2A)};
    case 5: return std::pair{QColor(0x15153A), QColor(0x2A2A0E)};
    default: return std::nullopt;
  }
}

// Channels 0, 1 and 2 share the mean of the three colour counts.
double histogramValue(const PrHistogramData& h, int channel, std::size_t i) {
  switch (channel) {
    case 3: return h.red[i];
    case 4: return h.green[i];
    case 5: return h.blue[i];
    default: return (static_cast<double>(h.red[i]) + h.green[i] + h.blue[i]) / 3;
  }
}

void drawHistogram(QPainter& painter, const QRectF& area, const PrHistogramData& h, int channel) {
  std::array<double, 256> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = histogramValue(h, channel, i);
  // The two outermost bins at each end are left out of the peak, so a spike of clipped black or
  // white does not flatten the rest. The minimum of 1 avoids dividing by zero for an empty
  // histogram.
  const double m = std::max(1.0, *std::max_element(values.begin() + 2, values.end() - 2));
  QPolygonF outline;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The bins left out of the peak can exceed it: 5000 over a peak of 1000 gives 5, which is cut
    // to 1.
    const double v = std::min(std::max(values[i] / m, 0.0), 1.0);
    outline << QPointF(area.left() + i / 255.0 * area.width(), area.bottom() - v * area.height());
  }
  // The filled shape is closed along the bottom edge, while the open outline is stroked alone, so
  // no line appears at the sides or the base.
  QPainterPath shape;
  shape.moveTo(area.bottomLeft());
  for (const QPointF& p : outline) shape.lineTo(p);
  shape.lineTo(area.bottomRight());
  shape.closeSubpath();
  painter.fillPath(shape, whiteAt(0.06));
  painter.setPen(QPen(whiteAt(0.18), 0.8));
  painter.drawPolyline(outline);
}

void drawGrid(QPainter& painter, const QRectF& sq) {
  painter.setPen(QPen(whiteAt(0.08), 0.5));
  for (int i = 1; i <= 3; ++i) {
    const double x = sq.left() + i / 4.0 * sq.width();
    const double y = sq.top() + i / 4.0 * sq.height();
    painter.drawLine(QPointF(x, sq.top()), QPointF(x, sq.bottom()));
    painter.drawLine(QPointF(sq.left(), y), QPointF(sq.right(), y));
  }
}

void drawDiagonal(QPainter& painter, const QRectF& sq) {
  // Dashes of 4 px every 7 px; a pen's dash pattern counts in pen widths (0.5 px here).
  constexpr double kWidth = 0.5;
  QPen pen(whiteAt(0.15), kWidth, Qt::CustomDashLine, Qt::FlatCap);
  pen.setDashPattern({4 / kWidth, 3 / kWidth});
  painter.setPen(pen);
  painter.drawLine(sq.bottomLeft(), sq.topRight());
}

void drawLut(QPainter& painter, const QRectF& sq, const PrLut& table, QColor colour) {
  QPolygonF line;
  line.reserve(kPolylinePoints);
  for (int i = 0; i < kPolylinePoints; ++i) {
    const double x = i / static_cast<double>(kPolylinePoints - 1);
    // An output of 1 lands on the top edge and 0 on the bottom.
    line << QPointF(sq.left() + x * sq.width(), sq.top() + (1 - prLutSampleAt(table, x)) * sq.height());
  }
  painter.setPen(QPen(colour, 1));
  painter.drawPolyline(line);
}

void drawPoints(QPainter& painter, const QRectF& sq, const std::vector<double>& points, std::optional<int> selected) {
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(QColor(0x1A1A1A));
  // The list is flat, x then y, so the point number is k / 2. The bound k + 1 skips a trailing x
  // without its y.
  for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
    const QPointF p(sq.left() + points[k] * sq.width(), sq.top() + (1 - points[k + 1]) * sq.height());
    // A negative selection becomes a huge unsigned number here and matches no point.
    const double radius = selected && static_cast<std::size_t>(*selected) == k / 2 ? 5 : 4;
    painter.drawEllipse(p, radius, radius);
  }
}

void drawParametricMarks(QPainter& painter, const QRectF& sq, const PrCurvePaintInput& input, const PrLut& table) {
  const PrAdjustState& s = *input.state;
  painter.setPen(QPen(whiteAt(0.5), 0.8));
  for (double split : {s.curveShadowSplit, s.curveMidtoneSplit, s.curveHighlightSplit}) {
    const double x = sq.left() + split * sq.width();
    painter.drawLine(QPointF(x, sq.bottom() - 8), QPointF(x, sq.bottom()));
  }
  // The dot reads the same table as the drawn curve, so it sits on the line; positions outside 0
  // to 1 draw nothing.
  if (input.hoverX && *input.hoverX >= 0 && *input.hoverX <= 1) {
    const double out = prLutSampleAt(table, *input.hoverX);
    const QPointF dot(sq.left() + *input.hoverX * sq.width(), sq.top() + (1 - out) * sq.height());
    painter.setBrush(Qt::black);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.drawEllipse(dot, 4, 4);
  }
  if (input.hoverZone && *input.hoverZone >= 0 && *input.hoverZone <= 3) {
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(whiteAt(0.85));
    const QString name = prCurveZoneName(*input.hoverZone);
    const QFontMetricsF metrics(font);
    // The descent is subtracted so that the lowest strokes, not the baseline, stay 6 pixels above
    // the square's edge.
    const QPointF baseline(sq.right() - 6 - metrics.horizontalAdvance(name), sq.bottom() - 6 - metrics.descent());
    painter.drawText(baseline, name);
  }
}

}  // namespace

// The reference points into a list held through a shared pointer, so it must not be kept longer
// than the state that holds the list.
const std::vector<double>& prCurvePointsOf(const PrAdjustState& state, int channel) {
  switch (channel) {
    case 1: return *state.curveRgbPoints;
    case 2: return *state.curveLumaPoints;
    case 3: return *state.curveRedPoints;
    case 4: return *state.curveGreenPoints;
    case 5: return *state.curveBluePoints;
    default: return *prIdentityCurve();
  }
}

// The new points go into a fresh shared list and a copied state, leaving the old state's list as
// it was. A channel without a point list, 0 included, returns the same state pointer.
PrAdjustStatePtr prWithCurvePoints(const PrAdjustStatePtr& state, int channel, std::vector<double> points) {
  auto list = std::make_shared<const std::vector<double>>(std::move(points));
  PrAdjustChanges changes;
  switch (channel) {
    case 1: changes.curveRgbPoints = list; break;
    case 2: changes.curveLumaPoints = list; break;
    case 3: changes.curveRedPoints = list; break;
    case 4: changes.curveGreenPoints = list; break;
    case 5: changes.curveBluePoints = list; break;
    default: return state;
  }
  return state->copyWith(changes);
}

QColor prCurveColor(int channel) {
  switch (channel) {
    case 3: return QColor(0xFF4444);
    case 4: return QColor(0x44CC44);
    case 5: return QColor(0x4488FF);
    default: return Qt::white;
  }
}

QString prCurveZoneName(int zone) {
  static const char* const kNames[] = {"阴影", "暗调", "亮调", "高光"};
  // Guards the array access; callers get an empty name for an unknown zone.
  if (zone < 0 || zone > 3) return {};
  return QString::fromUtf8(kNames[zone]);
}

// The largest square inside the inset, centred: 208 × 108 leaves 200 × 100, so the side is 100 and
// the corner is at (54, 4).
QRectF prCurveSquare(QSizeF size) {
  const double side = std::min(size.width() - 2 * kInset, size.height() - 2 * kInset);
  return {(size.width() - 2 * kInset - side) / 2 + kInset, (size.height() - 2 * kInset - side) / 2 + kInset, side,
          side};
}

void prPaintCurve(QPainter& painter, QSizeF size, const PrCurvePaintInput& input) {
  const QRectF plot(kInset, kInset, size.width() - 2 * kInset, size.height() - 2 * kInset);
  const QRectF sq = prCurveSquare(size);
  painter.save();
  painter.fillRect(plot, QColor(0x1A1A1A));
  if (auto gradient = channelGradient(input.channel)) {
    QLinearGradient fill(plot.topLeft(), plot.bottomRight());
    fill.setColorAt(0, gradient->first);
    fill.setColorAt(1, gradient->second);
    painter.fillRect(plot, fill);
  }
  // A second save limits the clip to the canvas layers; the outer one protects the caller's
  // painter.
  painter.save();
  painter.setClipRect(plot);
  if (input.histogram) drawHistogram(painter, plot, *input.histogram, input.channel);
  drawGrid(painter, sq);
  drawDiagonal(painter, sq);
  // The parametric table serves the curve and the hover dot alike.
  const PrLut parametric = input.channel == 0 ? prComputeParametricLutForDisplay(*input.state) : PrLut{};
  // Painted before the curve so that the band stays beneath it.
  if (input.channel == 0 && input.hoverZone) {
    // A faint fill: anti-aliasing its 512 edges would cost more than the rest of the canvas together.
    if (auto band = prBuildZoneBandPath(sq, *input.hoverZone, *input.state)) painter.fillPath(*band, whiteAt(0.2));
  }
  painter.setRenderHint(QPainter::Antialiasing);
  if (input.channel == 0) {
    drawLut(painter, sq, parametric, Qt::white);
  } else {
    drawLut(painter, sq, prComputeSplineLut(prCurvePointsOf(*input.state, input.channel)),
            prCurveColor(input.channel));
  }
  painter.restore();
  // The restore above also dropped the render hint, so it is set again. Lifting the clip lets a
  // point at x = 0 show as a whole circle instead of being cut at the plot's edge.
  painter.setRenderHint(QPainter::Antialiasing);
  if (input.channel == 0) {
    drawParametricMarks(painter, sq, input, parametric);
  } else {
    drawPoints(painter, sq, prCurvePointsOf(*input.state, input.channel), input.selectedPoint);
  }
  painter.restore();
}

void prPaintParametricIcon(QPainter& painter, QSizeF size) {
  const double w = size.width();
  const double h = size.height();
  QPainterPath path;
  path.moveTo(0, h);
  // Both segments meet at the centre with equal control offsets, (0.12 w, -0.22 h) on each side,
  // so the S has no kink there.
  path.cubicTo(0.12 * w, 0.98 * h, 0.38 * w, 0.72 * h, 0.5 * w, 0.5 * h);
  path.cubicTo(0.62 * w, 0.28 * h, 0.88 * w, 0.02 * h, w, 0);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x888888), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  painter.restore();
}
