/*
 * Draws the watermark unit over the photo and turns drags into a new normalised position. Painting
 * works in photo pixels: the painter is scaled from widget to photo size, then moved and turned
 * about the box that unitBoxInPhoto() derives from the unit's size and the controller's settings.
 * A drag writes only to the controller, and repaints follow its changed signal, so the position is
 * not copied here; the widget keeps just the loaded picture and the last mouse point.
 */
#include "photo_tools/page/wm_custom_watermark_overlay.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/data/wm_tool_sizing.h"

namespace {

const QString kFontFamily = QStringLiteral("Noto Sans CJK SC");

// Blank text becomes one space, so measuring and drawing agree on the string; other text keeps its
// outer spaces.
QString shownText(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral(" ") : text; }

}  // namespace

PtWmCustomWatermarkOverlay::PtWmCustomWatermarkOverlay(WatermarkToolController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  connect(&controller, &WatermarkToolController::changed, this, qOverload<>(&QWidget::update));
}

QSizeF PtWmCustomWatermarkOverlay::photoSize() const {
  return {double(std::clamp(_controller.previewWidth(), 1, 200000)),
          double(std::clamp(_controller.previewHeight(), 1, 200000))};
}

QFont PtWmCustomWatermarkOverlay::textFont() const {
  const QSizeF photo = photoSize();
  QFont font(kFontFamily);
  font.setPixelSize(std::max(1, int(std::lround(wmToolTextFontPxFromMinSide(
                                    std::min(photo.width(), photo.height()), _controller.settings().fontSizeLogical)))));
  // The engine's weight, and no kerning: it places each character by its own advance.
  font.setWeight(QFont::Normal);
  font.setKerning(false);
  return font;
}

const QImage& PtWmCustomWatermarkOverlay::picture() {
  // The epoch, not the path, decides when the file is read, so repaints do not decode it again. A
  // failed load stays a null image until the epoch changes.
  if (_pictureEpoch != _controller.wmImageEpoch()) {
    _pictureEpoch = _controller.wmImageEpoch();
    _picture = QImage(_controller.settings().wmImagePath.value_or(QString()));
  }
  return _picture;
}

QSizeF PtWmCustomWatermarkOverlay::unitSize() const {
  const PtWmToolSettings& settings = _controller.settings();
  // The engine cuts its text raster to the inked pixels.
  if (settings.wmType == 0) return QFontMetricsF(textFont()).tightBoundingRect(shownText(settings.wmText)).size();
  const QSizeF photo = photoSize();
  // The picture's unit is a square whatever its shape: a cap of 300 at 50 percent gives 150 by
  // 150, and paintEvent fits the picture inside.
  const double side = wmToolGridUnitMaxPx(photo.width(), photo.height()) * settings.imageScalePercent / 100.0;
  return {side, side};
}

QRectF PtWmCustomWatermarkOverlay::unitBoxInPhoto() const {
  const QSizeF unit = unitSize();
  const PtWmToolSettings& settings = _controller.settings();
  const double turn = settings.angleDeg * M_PI / 180.0;
  const double c = std::abs(std::cos(turn));
  const double s = std::abs(std::sin(turn));
  // The turned unit's bounding box: 200 by 100 at 90 degrees becomes 100 by 200.
  const QSizeF turned(unit.width() * c + unit.height() * s, unit.width() * s + unit.height() * c);
  const QRectF placed = wmToolCustomBox(photoSize(), turned, settings.customNormX, settings.customNormY);
  return {placed.center() - QPointF(unit.width() / 2, unit.height() / 2), unit};
}

void PtWmCustomWatermarkOverlay::paintEvent(QPaintEvent*) {
  const PtWmToolSettings& settings = _controller.settings();
  const double opacity = std::clamp(settings.wmOpacity, 0, 100) / 100.0;
  if (opacity <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(opacity);
  // From here on lengths are photo pixels: a widget 400 wide over a photo 4000 wide scales by 0.1.
  painter.scale(width() / photoSize().width(), height() / photoSize().height());
  const QRectF box = unitBoxInPhoto();
  painter.translate(box.center());
  painter.rotate(settings.angleDeg);
  const QRectF unit(-box.width() / 2, -box.height() / 2, box.width(), box.height());
  if (settings.wmType == 0) {
    const QFont font = textFont();
    const QString text = shownText(settings.wmText);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(settings.wmTextColor));
    // drawText takes the baseline origin, so the ink's offset is subtracted: ink starting at (2,
    // -30) puts the origin 2 left of and 30 below the unit's corner.
    painter.drawText(unit.topLeft() - QFontMetricsF(font).tightBoundingRect(text).topLeft(), text);
    return;
  }
  const QImage& image = picture();
  if (image.isNull()) return;
  const QSizeF fitted = QSizeF(image.size()).scaled(unit.size(), Qt::KeepAspectRatio);
  painter.drawImage(QRectF(unit.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
}

void PtWmCustomWatermarkOverlay::mousePressEvent(QMouseEvent* event) { _lastDrag = event->position(); }

void PtWmCustomWatermarkOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || width() <= 0 || height() <= 0) return;
  const QPointF moved = event->position() - _lastDrag;
  _lastDrag = event->position();
  // The widget spans the photo, so a share of its size is the same share of the photo.
  const PtWmToolSettings& settings = _controller.settings();
  // Only the step since the last event is added: 40 pixels right in a widget 400 wide adds 0.1.
  _controller.setCustomNorm(settings.customNormX + moved.x() / width(), settings.customNormY + moved.y() / height());
}
