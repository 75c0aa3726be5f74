/*
 * Sizes the card from the photo's recorded dimensions, lets the base class place and draw it, then
 * lays the annotated photo on top.
 */
#include "face_cluster/page/view/fc_clustered_photo_preview.h"

FcClusteredPhotoPreview::FcClusteredPhotoPreview(DecodedImageCache& images, ImageWithFaceAnnotationsWidget::LoadFaces loadFaces)
    : _annotations(new ImageWithFaceAnnotationsWidget(images, std::move(loadFaces), this)) {
  // Mouse events pass through the photo to the card beneath.
  _annotations->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FcClusteredPhotoPreview::showPhoto(QPoint globalPos, const ImageModel& photo,
                                        std::optional<std::int64_t> highlightClusterId) {
  _shownPhotoSize = fcHoverPreviewSize(photo.width, photo.height);
  // The base card draws the shadow and the white; the photo and its frames lie on it.
  showAt(globalPos, _shownPhotoSize + QSize(2 * kPadding, 2 * kPadding), QImage());
  // The offset skips the shadow margin and the padding; a 300 x 200 photo gets a 316 x 216 card.
  _annotations->setGeometry(QRect(QPoint(kShadowMargin + kPadding, kShadowMargin + kPadding), _shownPhotoSize));
  _annotations->setImage(photo, highlightClusterId, QSizeF(_shownPhotoSize));
  _annotations->show();
}
