/*
 * Draws a face label in three steps: sizes from the view scale, a pill around the measured text,
 * then fill, border and text at one shared opacity. The geometry is in content units; only the
 * text is laid out at a reference font size and scaled down to fit the same units.
 */
#include "optimal_group_photo/preview/ogp_face_label.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>

#include "utils/clamp_between.h"

using value_bounds::clampBetween;

namespace {

constexpr int kReferencePixelSize = 100;

}  // namespace

OgpFaceLabelMetrics ogpFaceLabelMetrics(double viewScale) {
  const double s = viewScale > 0 ? viewScale : 1;
  OgpFaceLabelMetrics metrics;
  // At scale 0.5 the font is 22 units, which shows as 11 on screen. At scale 2 the 5.5 is lifted
  // to 7 and shows as 14, so the on-screen size holds only between the limits.
  metrics.fontSize = clampBetween(11 / s, 7, 48);
  metrics.insetX = clampBetween(5 / s, 2, 36);
  metrics.insetY = clampBetween(2.5 / s, 1, 20);
  metrics.gap = clampBetween(8 / s, 1, 28);
  metrics.cornerRadius = clampBetween(metrics.fontSize * 0.22, 2, 9);
  metrics.borderWidth = clampBetween(1 / s, 0.5, 6);
  return metrics;
}

QRectF ogpFaceLabelPill(const QRectF& frame, QSizeF textSize, QSizeF canvasSize, const OgpFaceLabelMetrics& metrics,
                        double verticalOffset) {
  const double width = textSize.width() + 2 * metrics.insetX;
  const double height = textSize.height() + 2 * metrics.insetY;
  // With a canvas 200 wide, a pill of 60 centred at 190 would start at 160 and is moved to 140.
  // The inner max keeps the upper bound from going negative when the pill is wider than the
  // canvas; it then starts at 0.
  const double left = clampBetween(frame.center().x() - width / 2, 0, std::max(canvasSize.width() - width, 0.0));
  // Near the top edge the pill stops at 0 and may cover the frame: top 10, height 20 and gap 8
  // would give -18.
  const double top = std::max(frame.top() - height - metrics.gap + verticalOffset, 0.0);
  return {left, top, width, height};
}

void ogpDrawFaceLabelAboveBox(QPainter& painter, const QRectF& frame, const QString& text, QSizeF canvasSize,
                              double viewScale, double progress, double verticalOffset) {
  const double opacity = clampBetween(progress, 0, 1);
  if (opacity <= 0) return;
  const OgpFaceLabelMetrics metrics = ogpFaceLabelMetrics(viewScale);
  // Fonts take whole pixel sizes and the label's are fractions of content units: the text is laid out at a
  // reference size and drawn scaled.
  QFont font = painter.font();
  font.setPixelSize(kReferencePixelSize);
  font.setWeight(QFont::Medium);
  // A font size of 22 gives 0.22; measured sizes are multiplied by it to get content units.
  const double k = metrics.fontSize / kReferencePixelSize;
  const QFontMetricsF fontMetrics(font);
  const double maxWidth = clampBetween(canvasSize.width() - 4, 1, canvasSize.width());
  const QSizeF textSize(std::min(fontMetrics.horizontalAdvance(text) * k, maxWidth), fontMetrics.height() * k);
  const QRectF pill = ogpFaceLabelPill(frame, textSize, canvasSize, metrics, verticalOffset);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The fill has 0.55 of the label's opacity, alpha 140 when fully shown; the border and text use
  // the full opacity.
  painter.setBrush(QColor(0, 0, 0, qRound(255 * opacity * 0.55)));
  painter.drawRoundedRect(pill, metrics.cornerRadius, metrics.cornerRadius);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 0, 0, qRound(255 * opacity)), metrics.borderWidth));
  painter.drawRoundedRect(pill, metrics.cornerRadius, metrics.cornerRadius);
  // Moved before scaling, so that the insets count in content units and not in reference pixels.
  painter.translate(pill.left() + metrics.insetX, pill.top() + metrics.insetY);
  painter.scale(k, k);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, qRound(255 * opacity)));
  // The painter is scaled by k here, so the text size is divided by k to cover the same area.
  painter.drawText(QRectF(0, 0, textSize.width() / k, textSize.height() / k), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   text);
  painter.restore();
}
