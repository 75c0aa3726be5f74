/*
 * Builds one row from a region read once at construction: the tile keeps no copy and has no
 * setter, so a changed region or position needs a new tile. The shape mark and the delete cross
 * paint themselves, while the texts are labels, the size one shortening itself to the width the
 * layout gives it. A click on the cross only runs the caller's callback; the list itself is the
 * owner's to change.
 */
#include "optimal_group_photo/tools/ogp_region_list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

#include "optimal_group_photo/preview/ogp_retouch_painters.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"
#include "optimal_group_photo/tools/ogp_protection_style.h"

namespace {

// The region's shape, small, in teal.
class ShapeMark final : public QWidget {
 public:
  ShapeMark(OgpEraserProtectionShape shape, QWidget* parent) : QWidget(parent), _shape(shape) { setFixedSize(26, 20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The toggle's icon at half its size.
    painter.scale(0.5, 0.5);
    // Size 26 × 20 doubled to 52 × 40 cancels the halved scale, so the icon fills the mark.
    ogpPaintShapeIcon(painter, QSizeF(size()) * 2, _shape, ogpProtectionColour());
  }

 private:
  OgpEraserProtectionShape _shape;
};

// The close cross, red under the pointer and dim white otherwise.
class DeleteButton final : public OgpHoverButton {
 public:
  explicit DeleteButton(QWidget* parent) : OgpHoverButton(parent) {
    setFixedSize(18, 18);
    setToolTip(QStringLiteral("删除"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hovered() ? QColor(0xEF, 0x44, 0x44) : QColor(255, 255, 255, 140), 1.5, Qt::SolidLine,
                        Qt::RoundCap));
    const QRectF cross = QRectF(rect()).adjusted(5, 5, -5, -5);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }
};

// One line of text, cut with an ellipsis when it does not fit.
class ElidedLabel final : public QLabel {
 public:
  ElidedLabel(QString text, QWidget* parent) : QLabel(parent), _full(std::move(text)) {
    // Ignored lets the layout shrink the label below its text; otherwise the text's width would be
    // a minimum and nothing would be cut.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(_full);
    setText(_full);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cut from the full text, not the shown one, so widening the label brings letters back.
    setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
  }

 private:
  QString _full;
};

}  // namespace

// Halves round away from zero: 99.5 by 40.2 reads 100×40.
QString ogpRegionSizeText(const QRectF& rect) {
  return QStringLiteral("%1×%2").arg(std::lround(rect.width())).arg(std::lround(rect.height()));
}

OgpRegionListTile::OgpRegionListTile(const OgpEraserProtectionRegion& region, int number,
                                     std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 2, 2);
  row->setSpacing(6);
  row->addWidget(new ShapeMark(region.shape, this));
  _number = new QLabel(QStringLiteral("#%1").arg(number), this);
  _number->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(ogpProtectionColour().name()));
  _size = new ElidedLabel(ogpRegionSizeText(region.rect), this);
  _size->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8); font-size: 12px;"));
  _delete = new DeleteButton(this);
  connect(_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] {
    if (onDelete) onDelete();
  });
  row->addWidget(_number);
  // The stretch gives the size text the spare width and holds the delete button at the right end.
  row->addWidget(_size, 1);
  row->addWidget(_delete);
}
