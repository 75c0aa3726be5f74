/*
 * Loads a reference picture once, at construction, as a square pixmap cropped to fill and sized
 * for the screen's pixel density, then draws it under a rounded clip. The delete button is a child
 * widget that paints its own disc and cross and passes clicks on to the caller's callback; the
 * thumbnail removes nothing itself. The add tile only paints itself and leaves its click signal to
 * the owner.
 */
#include "optimal_group_photo/tools/ogp_reference_tiles.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "optimal_group_photo/preview/ogp_retouch_painters.h"

namespace {

constexpr int kDeleteSide = 18;

// The picture scaled to cover a square of `side` pixels, centred.
QPixmap coverSquare(const QString& path, int side, double dpr) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // This is the stored size, before any rotation from the metadata; as the target is square, the
  // scaled picture covers it either way round.
  const QSize full = reader.size();
  const int target = qRound(side * dpr);
  // Scaling while decoding spares memory on large photos. At side 56 and ratio 2 the target is
  // 112: a 400 × 300 picture decodes to 149 × 112, and the crop below starts at x = 18.
  if (full.isValid() && !full.isEmpty()) reader.setScaledSize(full.scaled(target, target, Qt::KeepAspectRatioByExpanding));
  const QImage image = reader.read();
  if (image.isNull()) return {};
  const QImage scaled = image.scaled(target, target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap pixmap = QPixmap::fromImage(
      scaled.copy((scaled.width() - target) / 2, (scaled.height() - target) / 2, target, target));
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

class DeleteDot final : public OgpHoverButton {
 public:
  explicit DeleteDot(QWidget* parent) : OgpHoverButton(parent) {
    setFixedSize(kDeleteSide, kDeleteSide);
    setToolTip(QStringLiteral("移除"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(!isEnabled() ? QColor(60, 60, 60) : hovered() ? QColor(0xEF, 0x44, 0x44) : QColor(30, 30, 30));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(QColor(255, 255, 255, isEnabled() ? 230 : 100), 1.4, Qt::SolidLine, Qt::RoundCap));
    const QRectF cross = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }
};

}  // namespace

OgpReferenceThumb::OgpReferenceThumb(const QString& path, bool enabled, std::function<void()> onDelete,
                                     QWidget* parent)
    : QWidget(parent), _path(path) {
  // Room for the delete button overlapping the corner.
  setFixedSize(kSide + kDeleteSide / 3, kSide + kDeleteSide / 3);
  _picture = coverSquare(path, kSide, devicePixelRatioF());
  setToolTip(path);
  _delete = new DeleteDot(this);
  // The widget is 62 square and the button spans x 44 to 62 and y 0 to 18, so it sticks out 6
  // pixels above and to the right of the picture.
  _delete->move(width() - kDeleteSide, 0);
  _delete->setEnabled(enabled);
  connect(_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] {
    if (onDelete) onDelete();
  });
}

void OgpReferenceThumb::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF square(0, kDeleteSide / 3, kSide, kSide);
  QPainterPath clip;
  clip.addRoundedRect(square, 6, 6);
  painter.setClipPath(clip);
  if (_picture.isNull()) {
    painter.fillRect(square, QColor(255, 255, 255, 20));
  } else {
    painter.drawPixmap(square.topLeft(), _picture);
  }
}

OgpReferenceAddTile::OgpReferenceAddTile(QWidget* parent) : OgpHoverButton(parent) {
  // Called in a constructor, sizeHint resolves to this class's version, 56 × 56.
  setFixedSize(sizeHint());
  setToolTip(QStringLiteral("添加参考图"));
}

void OgpReferenceAddTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour(255, 255, 255, hovered() ? 150 : 90);
  ogpPaintDashedBorder(painter, size(), colour);
  painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = QRectF(rect()).center();
  painter.drawLine(c - QPointF(8, 0), c + QPointF(8, 0));
  painter.drawLine(c - QPointF(0, 8), c + QPointF(0, 8));
}
