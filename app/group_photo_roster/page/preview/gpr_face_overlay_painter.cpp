#include "group_photo_roster/page/preview/gpr_face_overlay_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "group_photo_roster/service/gpr_seat_order.h"

namespace {

const QColor kPlateFill = QColor::fromRgba(0x8C000000);
constexpr double kHoverStrokeFactor = 1.4;

QSizeF wrappedSize(const QFontMetricsF& metrics, const QString& text, double maxWidth) {
  if (text.isEmpty()) return {0, 0};
  return metrics.boundingRect(QRectF(0, 0, maxWidth, 1e9), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).size();
}

void drawLabel(QPainter& painter, const GprFaceLabel& label, const GprFaceOverlayMetrics& metrics, const QFont& font) {
  painter.setPen(QPen(Qt::black, metrics.labelOutline));
  painter.setBrush(kPlateFill);
  painter.drawRoundedRect(label.plate, metrics.labelRadius, metrics.labelRadius);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const double innerTop = label.plate.top() + metrics.labelPaddingY;
  const double innerHeight = label.plate.height() - 2 * metrics.labelPaddingY;
  double x = label.plate.left() + metrics.labelPaddingX;
  const auto drawText = [&](const QString& text, QSizeF size) {
    if (text.isEmpty()) return;
    const QRectF box(x, innerTop + (innerHeight - size.height()) / 2, size.width(), size.height());
    painter.drawText(box, Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    x += size.width() + metrics.textGap;
  };
  drawText(label.seatText, label.seatSize);
  drawText(label.name, label.nameSize);
}

}  // namespace

QFont gprFaceLabelFont(const GprFaceOverlayMetrics& metrics) {
  QFont font;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(metrics.fontSize))));
  font.setWeight(QFont::Medium);
  return font;
}

std::optional<GprFaceLabel> gprFaceLabelOf(const std::vector<GprGroupFace>& faces, const GprGroupFace& face,
                                           const GprFaceOverlayMetrics& metrics, QSizeF imageSize) {
  GprFaceLabel label;
  if (face.gridRow) {
    if (const std::optional<int> position = gprSlotOrdinalLeftToRight(faces, face.id))
      label.seatText = QString::number(*face.gridRow) + u'-' + QString::number(*position);
  }
  if (face.matchedName && !face.matchedName->isEmpty()) label.name = *face.matchedName;
  if (label.seatText.isEmpty() && label.name.isEmpty()) return std::nullopt;
  const QFontMetricsF fontMetrics(gprFaceLabelFont(metrics));
  const double maxWidth = std::max(1.0, imageSize.width() - 4);
  label.seatSize = wrappedSize(fontMetrics, label.seatText, maxWidth);
  label.nameSize = wrappedSize(fontMetrics, label.name, maxWidth);
  const bool both = !label.seatText.isEmpty() && !label.name.isEmpty();
  const QSizeF plate(label.seatSize.width() + label.nameSize.width() + (both ? metrics.textGap : 0) +
                         2 * metrics.labelPaddingX,
                     std::max(label.seatSize.height(), label.nameSize.height()) + 2 * metrics.labelPaddingY);
  label.plate = gprFaceLabelRect(plate, gprFaceSquare(face, imageSize), imageSize, metrics.labelGap);
  return label;
}

void paintGprFaceOverlay(QPainter& painter, const GprFaceOverlayInputs& inputs) {
  const GprFaceOverlayMetrics metrics = gprFaceOverlayMetrics(inputs.viewportScale);
  const QFont font = gprFaceLabelFont(metrics);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const GprGroupFace& face : *inputs.faces) {
    const std::optional<GprFaceLabel> label = gprFaceLabelOf(*inputs.faces, face, metrics, inputs.imageSize);
    if (!label) continue;
    drawLabel(painter, *label, metrics, font);
    const bool hovered = inputs.hoveredFaceId == face.id;
    if (inputs.rowLinesActive && !hovered) continue;
    const QColor color = gprFaceBoxColor(inputs.hasIdImages, face.idImageId.has_value(), hovered);
    painter.setPen(QPen(color, metrics.strokeScale * (hovered ? kHoverStrokeFactor : 1)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(gprFaceSquare(face, inputs.imageSize), metrics.boxRadius, metrics.boxRadius);
  }
  painter.restore();
}

void paintGprRowConnectLines(QPainter& painter, const std::vector<GprGroupFace>& faces, double lineWidth,
                             double progress) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  for (const GprRowLine& line : gprRowConnectLines(faces)) {
    const QPolygonF shown = gprPolylinePrefix(line.points, progress);
    if (shown.size() < 2) continue;
    painter.setPen(QPen(line.color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(shown);
  }
  painter.restore();
}
