/*
 * Sizes, places and paints the floating card. showAt() takes the card's size from the caller, adds
 * the shadow margin on every side and picks a spot near the pointer; setImage() can fill in the
 * picture later without moving or resizing anything. Painting takes the same margin off again to
 * find the card.
 */
#include "page/component/common/fc_photo_hover_preview.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

#include "page/component/common/image_fit.h"

QSize fcHoverPreviewSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  const int side = kFcHoverPreviewShortSide;
  if (!width || !height || *height <= 0) return {side, side};
  const double ratio = static_cast<double>(*width) / static_cast<double>(*height);
  // A 6000 × 4000 photo has a ratio of 1.5 and gives 450 × 300; a 4000 × 6000 one gives 300 × 450.
  if (ratio > 1) return {static_cast<int>(std::lround(side * ratio)), side};
  return {side, static_cast<int>(std::lround(side / ratio))};
}

FcPhotoHoverPreview::FcPhotoHoverPreview() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Pointer events pass through the card, so it does not take them from what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void FcPhotoHoverPreview::showAt(QPoint globalPos, QSize photoSize, const QImage& image) {
  _photoSize = photoSize;
  _image = image;
  const QSize outer = photoSize + QSize(2 * kShadowMargin, 2 * kShadowMargin);
  resize(outer);
  // Below and right of the pointer, kept on the pointer's screen.
  QPoint topLeft = globalPos + QPoint(8, 8);
  if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
    const QRect area = screen->availableGeometry();
    // Moves to the pointer's other side when there is no room. With a right edge of 1919, the
    // pointer at 1800 and an outer width of 324, 1808 + 324 is too far, so the card starts at 1800
    // - 324 - 8 = 1468. The max keeps its left edge on the screen.
    if (topLeft.x() + outer.width() > area.right()) topLeft.setX(std::max(area.left(), globalPos.x() - outer.width() - 8));
    if (topLeft.y() + outer.height() > area.bottom()) topLeft.setY(std::max(area.top(), globalPos.y() - outer.height() - 8));
  }
  move(topLeft);
  show();
  update();
}

void FcPhotoHoverPreview::setImage(const QImage& image) {
  _image = image;
  update();
}

void FcPhotoHoverPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
  // A soft shadow: a few widening, fading outlines.
  for (int step = kShadowMargin; step > 0; step -= 2) {
    QPainterPath shadow;
    // The steps 12, 10, … 2 overlap, so the faint tint adds up towards the card; the shift of 2
    // makes the shadow fall slightly downwards.
    shadow.addRoundedRect(card.adjusted(-step, -step + 2, step, step + 2), 4 + step, 4 + step);
    painter.fillPath(shadow, QColor(0, 0, 0, 6));
  }
  QPainterPath cardPath;
  cardPath.addRoundedRect(card, 4, 4);
  painter.fillPath(cardPath, Qt::white);
  if (_image.isNull()) return;
  // Keeps the corners of the photo inside the rounded card.
  painter.setClipPath(cardPath);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(fittedRect(_image.size(), card.toRect(), ImageFit::Contain), _image);
}
