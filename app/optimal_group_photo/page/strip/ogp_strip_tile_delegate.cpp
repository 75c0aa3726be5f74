/*
 * Paints one strip tile and tells the view how big it is. Painting takes the tile from the strip's
 * model by row, asks the shared geometry function where the parts lie, and draws thumbnail, border
 * and badges under a rounded clip before the name goes below without it. The name's font and line
 * height come from the functions here, so measuring and drawing use the same font.
 */
#include "optimal_group_photo/page/strip/ogp_strip_tile_delegate.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "optimal_group_photo/preview/ogp_corner_badges.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/image_fit.h"

namespace {

constexpr int kThumbToNameGap = 4;  // as the tile geometry places the name
constexpr int kMinNameLineHeight = 14;
constexpr double kThumbRadius = 4;

// The plate is filled without a pen so that it gets no outline; the text then needs a pen again,
// since drawText uses it for its colour. Painter state is left changed, and the caller's save and
// restore undo it.
void paintTextBadge(QPainter& painter, const QRect& box, const QString& text, double radius) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 204));
  painter.drawRoundedRect(QRectF(box), radius, radius);
  painter.setFont(ogpStripBadgeFont());
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, text);
}

void paintInfoMarker(QPainter& painter, const QRect& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 128));
  painter.drawRoundedRect(QRectF(box), 2, 2);
  // An "i" of size 10 in white.
  const QPointF centre = QRectF(box).center();
  // The dot is drawn while the pen is still off, so it keeps its radius of 1; the pen set
  // afterwards is for the stem alone.
  painter.setBrush(Qt::white);
  painter.drawEllipse(centre + QPointF(0, -3), 1, 1);
  painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre + QPointF(0, -0.5), centre + QPointF(0, 4));
}

}  // namespace

QFont ogpStripBadgeFont() {
  QFont font;
  font.setPixelSize(9);
  font.setWeight(QFont::Medium);
  return font;
}

int ogpStripNameLineHeight() {
  // Chinese names are drawn in a fallback CJK font taller than the primary font's metrics, and an
  // underscore sits in the descent: the line is measured on such a name, so that "IMG_0001" is not clipped
  // to "IMG 0001".
  const QFontMetrics metrics(ogpStripNameFont());
  // The tallest of the three measures counts, plus 2 pixels: with a metrics height of 12 and a
  // sample height of 15 the line is 17 high.
  return std::max({kMinNameLineHeight, metrics.height(), metrics.boundingRect(QStringLiteral("合影_Ag")).height()}) + 2;
}

QFont ogpStripNameFont() {
  QFont font;
  font.setPixelSize(10);
  return font;
}

OgpStripTileDelegate::OgpStripTileDelegate(OgpPhotoStrip& strip) : QStyledItemDelegate(&strip), _strip(strip) {}

QSize OgpStripTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The height is at least 80 + 4 + 14 + 2 = 100, and more where the name's font needs it.
  return {kOgpStripNameWidth, kOgpStripThumbSide + kThumbToNameGap + ogpStripNameLineHeight()};
}

void OgpStripTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const OgpStripTile* tile = _strip.stripModel().tile(index.row());
  // A row the model has no tile for is left unpainted.
  if (tile == nullptr) return;
  const OgpStripTileGeometry geometry = ogpStripTileGeometry(option.rect, *tile);
  painter->save();
  painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(geometry.thumb), kThumbRadius, kThumbRadius);
  // This inner save confines the rounded clip to the thumbnail and its marks. Its restore must
  // come before the name is drawn, as the name lies below the thumbnail and would be clipped away.
  painter->save();
  painter->setClipPath(clip);
  painter->fillRect(geometry.thumb, QColor(255, 255, 255, 13));
  const std::optional<QImage> image = _strip.images().image(tile->thumbFile, QSize(kOgpStripThumbDecodeWidth, 0));
  // With no image to draw, the faint ground filled above stays visible, and the border and badges
  // are still painted.
  if (image && !image->isNull()) painter->drawImage(fittedRect(image->size(), QRectF(geometry.thumb), ImageFit::Cover), *image);
  if (tile->border) {
    // The pen is 2 wide and centred on its path, so the path is inset by 1: on an 80-pixel
    // thumbnail the stroke covers 0 to 2 and 78 to 80. Without the inset the clip would cut off
    // its outer half.
    painter->setPen(QPen(*tile->border, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(geometry.thumb).adjusted(1, 1, -1, -1), kThumbRadius, kThumbRadius);
  }
  if (!geometry.starBadge.isEmpty())
    ogpPaintStarCornerBadge(*painter, geometry.starBadge.topLeft(), tile->photo.starRating, kOgpStarBadgeDefaultIconSize);
  if (tile->edited) ogpPaintFaceCornerBadge(*painter, geometry.editedMarker.topLeft(), OgpGlyph::edit);
  if (ogpStripShowsPrimaryBadge(*tile)) paintTextBadge(*painter, geometry.primaryBadge, QStringLiteral("最佳"), 2);
  if (ogpStripShowsLeastDefectBadge(*tile)) paintTextBadge(*painter, geometry.leastDefectBadge, QStringLiteral("瑕疵最少"), 3);
  if (_strip.hoveredRow() == index.row()) paintInfoMarker(*painter, geometry.infoMarker);
  painter->restore();
  painter->setFont(ogpStripNameFont());
  painter->setPen(QColor(255, 255, 255, 166));
  // The name is shortened with the painter's current metrics, so the name font has to be set
  // first.
  const QString name = painter->fontMetrics().elidedText(ogpStripFileName(tile->photo.path), Qt::ElideRight, geometry.name.width());
  painter->drawText(geometry.name, Qt::AlignHCenter | Qt::AlignTop, name);
  painter->restore();
}
