/*
 * Paints the cells of a photo list: a row without a photo becomes the pick-image tile, while the
 * others combine a picture from the decoded image cache with hover, selection and opacity from
 * optional callbacks.
 */
#include "face_cluster/page/view/uncluster_photo_cells.h"

#include <QPainter>

#include "page/component/common/decoded_image_cache.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"

FcUnclusterPhotoDelegate::FcUnclusterPhotoDelegate(const FcUnclusterPhotoModel& model, DecodedImageCache& images,
                                                   Probes probes, QObject* parent)
    : QStyledItemDelegate(parent),
      _model(model),
      _images(images),
      _cells(images, ImageFit::Cover),
      _probes(std::move(probes)) {}

void FcUnclusterPhotoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const QRectF square = QRectF(squareOf(option.rect));
  const bool hovered = _probes.hoveredRow && _probes.hoveredRow() == index.row();
  const ImageModel* photo = _model.photoAt(index.row());
  if (photo == nullptr) {
    paintPickImageTile(*painter, square, hovered);
    return;
  }
  FcPhotoTileLook look;
  look.image = _cells.cellImage(photo->path, square.size().toSize(), painter->device()->devicePixelRatioF());
  // The failure is looked up only when there is no picture to draw.
  if (!look.image) look.failure = _images.failure(photo->path);
  look.selected = _probes.isSelected && _probes.isSelected(photo->id);
  look.hovered = hovered;
  look.imageOpacity = _probes.imageOpacity ? _probes.imageOpacity(photo->path) : 1.0;
  paintPhotoTile(*painter, square, look);
}

QSize FcUnclusterPhotoDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // Half a gap on each side puts neighbouring tiles a whole gap apart: a side of 100 with a half
  // gap of 4 gives 108.
  return {_side + 2 * kHalfGap, _side + 2 * kHalfGap};
}
