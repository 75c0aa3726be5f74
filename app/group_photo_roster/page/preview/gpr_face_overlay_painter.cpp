/*
 * Lays out the faces' labels and paints them with their boxes and the row lines. gprFaceLabels
 * counts the seats, shapes the texts and places the plates; paintGprFaceOverlay then walks faces
 * and labels by the same index, so both lists must come from the same faces in the same order.
 * Plates and boxes go through StampedFaces, which drops the painter's transform for each stamp,
 * while glyphs and row lines are drawn under that transform. The painter must therefore already
 * carry the photo's scale when painting starts.
 */
#include "group_photo_roster/page/preview/gpr_face_overlay_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextLayout>
#include <map>
#include <algorithm>
#include <cmath>

#include "group_photo_roster/service/gpr_seat_order.h"

namespace {

// Black at alpha 0x8C, 140 of 255 or about 55 percent. fromRgba is needed because constructing a
// QColor from a plain QRgb ignores the alpha.
const QColor kPlateFill = QColor::fromRgba(0x8C000000);
constexpr double kHoverStrokeFactor = 1.4;

// The text's glyphs laid out at most `maxWidth` wide, wrapping beyond it, from the top left; its used size:
// the natural width of a text that fits, the wrapped block's otherwise.
struct GprLaidOutText {
  QList<QGlyphRun> glyphs;
  QSizeF size;
};

// Each created line takes `maxWidth` and is placed below the ones before it, until the layout runs
// out of text. A text 240 wide with a `maxWidth` of 100 reports a width of 100 and the summed
// height of its lines.
GprLaidOutText laidOut(const QString& text, const QFont& font, const QFontMetricsF& metrics, double maxWidth) {
  if (text.isEmpty()) return {};
  QTextLayout layout(text, font);
  layout.beginLayout();
  double height = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(maxWidth);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return {layout.glyphRuns(), QSizeF(std::min(metrics.horizontalAdvance(text), maxWidth), height)};
}

// The rectangle on whole logical pixels, as the stamps draw it.
QRect wholePixels(const QRectF& rect) {
  // The edges are rounded, not the width: left 10.4 and right 15.6 give 10 to 16, six pixels wide,
  // although the width of 5.2 would round to 5. A very small rectangle still keeps one pixel each
  // way.
  const QPoint topLeft(static_cast<int>(std::lround(rect.left())), static_cast<int>(std::lround(rect.top())));
  const QPoint far(static_cast<int>(std::lround(rect.right())), static_cast<int>(std::lround(rect.bottom())));
  return QRect(topLeft, QSize(std::max(1, far.x() - topLeft.x()), std::max(1, far.y() - topLeft.y())));
}

// Plates and boxes are stamped in the widget's pixels; the texts are drawn under the photo's scale.
class StampedFaces {
 public:
  // The transform and its horizontal scale are read once here, so construct this after the painter
  // has been scaled and don't change the scale while it is in use. Without a device the pixel
  // ratio counts as 1.
  StampedFaces(QPainter& painter, GprRoundedRectStamps& stamps)
      : _painter(painter), _stamps(stamps), _photo(painter.worldTransform()),
        _scale(painter.worldTransform().m11()), _ratio(painter.device() ? painter.device()->devicePixelRatioF() : 1) {}

  void stamp(const QRectF& photoRect, double radius, double outline, const QColor& outlineColor, const QColor& fill) {
    GprRoundedRectStamp& stamp = _stamps.stampFor(GprRoundedRectLook{.radius = radius * _scale,
                                                                     .outline = outline * _scale,
                                                                     .outlineColor = outlineColor,
                                                                     .fill = fill,
                                                                     .devicePixelRatio = _ratio});
    // The rectangle is mapped by hand, so the painter's own transform has to be off or the scale
    // would apply twice. It is put back afterwards because the label's glyphs are drawn next under
    // the photo's scale.
    _painter.setWorldTransform(QTransform());
    stamp.draw(_painter, wholePixels(_photo.mapRect(photoRect)));
    _painter.setWorldTransform(_photo);
  }

 private:
  QPainter& _painter;
  GprRoundedRectStamps& _stamps;
  QTransform _photo;
  double _scale;
  double _ratio;
};

void drawLabel(QPainter& painter, StampedFaces& stamped, const GprFaceLabel& label,
               const GprFaceOverlayMetrics& metrics) {
  stamped.stamp(label.plate, metrics.labelRadius, metrics.labelOutline, Qt::black, kPlateFill);
  painter.setPen(Qt::white);
  const double innerTop = label.plate.top() + metrics.labelPaddingY;
  const double innerHeight = label.plate.height() - 2 * metrics.labelPaddingY;
  double x = label.plate.left() + metrics.labelPaddingX;
  // Centres a text vertically, so a text 14 high in an inner height of 20 starts 3 down, and moves
  // `x` on past it. An absent text leaves `x` alone, so a name without a seat starts at the left
  // padding.
  const auto drawText = [&](const QList<QGlyphRun>& glyphs, bool present, QSizeF size) {
    if (!present) return;
    const QPointF topLeft(x, innerTop + (innerHeight - size.height()) / 2);
    for (const QGlyphRun& run : glyphs) painter.drawGlyphRun(topLeft, run);
    x += size.width() + metrics.textGap;
  };
  drawText(label.seat, !label.seatText.isEmpty(), label.seatSize);
  drawText(label.nameText, !label.name.isEmpty(), label.nameSize);
}

// Each seated face's position in its row, counted from the left, by face id.
std::map<std::int64_t, int> seatPositions(const std::vector<GprGroupFace>& faces) {
  std::map<std::int64_t, int> positions;
  std::optional<std::int64_t> row;
  int position = 0;
  for (const GprGroupFace& face : gprSortedPlacedFacesByRowSlot(faces)) {
    // The count restarts whenever the row changes, so this relies on the sorted list keeping a
    // row's faces together: rows 1, 1, 2 give positions 1, 2, 1.
    position = face.gridRow == row ? position + 1 : 1;
    row = face.gridRow;
    positions[face.id] = position;
  }
  return positions;
}

}  // namespace

QFont gprFaceLabelFont(const GprFaceOverlayMetrics& metrics) {
  QFont font;
  // QFont takes whole pixel sizes above 0, so 11.6 becomes 12 and anything smaller than 1 becomes
  // 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(metrics.fontSize))));
  font.setWeight(QFont::Medium);
  return font;
}

GprFaceLabels gprFaceLabels(const std::vector<GprGroupFace>& faces, const GprFaceOverlayMetrics& metrics,
                            QSizeF imageSize) {
  const std::map<std::int64_t, int> positions = seatPositions(faces);
  const QFont font = gprFaceLabelFont(metrics);
  const QFontMetricsF fontMetrics(font);
  // Kept at 1 or more so that the text layout has a positive width even for a tiny or empty photo
  // size.
  const double maxWidth = std::max(1.0, imageSize.width() - 4);
  GprFaceLabels labels;
  labels.reserve(faces.size());
  for (const GprGroupFace& face : faces) {
    GprFaceLabel label;
    // The second number is the counted position, so the third face from the left in row 2 reads
    // "2-3", whatever slot it is stored with.
    if (const auto position = positions.find(face.id); face.gridRow && position != positions.end())
      label.seatText = QString::number(*face.gridRow) + u'-' + QString::number(position->second);
    if (face.matchedName && !face.matchedName->isEmpty()) label.name = *face.matchedName;
    if (label.seatText.isEmpty() && label.name.isEmpty()) {
      // An empty entry holds the face's place, so that labels[i] still belongs to faces[i].
      labels.emplace_back();
      continue;
    }
    GprLaidOutText seat = laidOut(label.seatText, font, fontMetrics, maxWidth);
    GprLaidOutText name = laidOut(label.name, font, fontMetrics, maxWidth);
    label.seat = std::move(seat.glyphs);
    label.nameText = std::move(name.glyphs);
    label.seatSize = seat.size;
    label.nameSize = name.size;
    const bool both = !label.seatText.isEmpty() && !label.name.isEmpty();
    // The gap counts only between two texts. A seat 30 wide and a name 40 wide, with gap 6 and
    // side padding 5, make a plate 30 + 40 + 6 + 10 = 86 wide; the taller text sets the height.
    const QSizeF plate(label.seatSize.width() + label.nameSize.width() + (both ? metrics.textGap : 0) +
                           2 * metrics.labelPaddingX,
                       std::max(label.seatSize.height(), label.nameSize.height()) + 2 * metrics.labelPaddingY);
    label.plate = gprFaceLabelRect(plate, gprFaceSquare(face, imageSize), imageSize, metrics.labelGap);
    labels.emplace_back(std::move(label));
  }
  return labels;
}

// Lays out the whole list, because a face's seat number depends on the others in its row. The
// result is empty when no face has this id as well as when the face has nothing to show.
std::optional<GprFaceLabel> gprFaceLabelOf(const std::vector<GprGroupFace>& faces, const GprGroupFace& face,
                                           const GprFaceOverlayMetrics& metrics, QSizeF imageSize) {
  GprFaceLabels labels = gprFaceLabels(faces, metrics, imageSize);
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (faces[i].id == face.id) return std::move(labels[i]);
  return std::nullopt;
}

// Lays out the labels again on every call; a widget that repaints often should keep them and use
// the other overload.
void paintGprFaceOverlay(QPainter& painter, const GprFaceOverlayInputs& inputs) {
  paintGprFaceOverlay(painter, inputs,
                      gprFaceLabels(*inputs.faces, gprFaceOverlayMetrics(inputs.viewportScale), inputs.imageSize));
}

void paintGprFaceOverlay(QPainter& painter, const GprFaceOverlayInputs& inputs, const GprFaceLabels& labels) {
  const GprFaceOverlayMetrics metrics = gprFaceOverlayMetrics(inputs.viewportScale);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(gprFaceLabelFont(metrics));
  const std::vector<GprGroupFace>& faces = *inputs.faces;
  GprRoundedRectStamps ownStamps;
  StampedFaces stamped(painter, inputs.stamps ? *inputs.stamps : ownStamps);
  for (std::size_t i = 0; i < faces.size() && i < labels.size(); ++i) {
    const std::optional<GprFaceLabel>& label = labels[i];
    // A face with no label gets no box either, even while hovered.
    if (!label) continue;
    const GprGroupFace& face = faces[i];
    const QRectF square = gprFaceSquare(face, inputs.imageSize);
    // The stroke may spread beyond the square, so the test area grows by the widest stroke, the
    // hovered one: 1.4 photo pixels at a stroke scale of 1. Without it, a repaint beside a box
    // could leave out part of its outline.
    const double reach = metrics.strokeScale * kHoverStrokeFactor;
    if (!inputs.exposed.isEmpty() &&
        !inputs.exposed.intersects(square.united(label->plate).adjusted(-reach, -reach, reach, reach)))
      continue;
    drawLabel(painter, stamped, *label, metrics);
    const bool hovered = inputs.hoveredFaceId == face.id;
    // The label is already drawn by now, so the row lines hide only the boxes.
    if (inputs.rowLinesActive && !hovered) continue;
    const QColor color = gprFaceBoxColor(inputs.hasIdImages, face.idImageId.has_value(), hovered);
    stamped.stamp(square, metrics.boxRadius, metrics.strokeScale * (hovered ? kHoverStrokeFactor : 1), color,
                  Qt::transparent);
  }
  painter.restore();
}

void paintGprRowConnectLines(QPainter& painter, const std::vector<GprRowLine>& lines, double lineWidth,
                             double progress) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  for (const GprRowLine& line : lines) {
    const QPolygonF shown = gprPolylinePrefix(line.points, progress);
    // Fewer than two points make no segment, as can happen at the start of the growth.
    if (shown.size() < 2) continue;
    painter.setPen(QPen(line.color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(shown);
  }
  painter.restore();
}
