// The hover preview of a clustered photo: a white card with 8 around the photo, shown whole with its faces
// framed (the shown person's, or among unclassified photos those of nobody, in the accent colour), sized
// from the photo's recorded dimensions and casting a soft shadow, next to the pointer.
#pragma once

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "page/component/common/fc_photo_hover_preview.h"
#include "face_cluster/page/view/image_with_face_annotations_widget.h"

class APP_EXPORT FcClusteredPhotoPreview : public FcPhotoHoverPreview {
  Q_OBJECT

 public:
  static constexpr int kPadding = 8;

  FcClusteredPhotoPreview(DecodedImageCache& images, ImageWithFaceAnnotationsWidget::LoadFaces loadFaces);

  // `highlightClusterId`: the shown person; none among the unclassified photos.
  void showPhoto(QPoint globalPos, const ImageModel& photo, std::optional<std::int64_t> highlightClusterId);
  // The size the photo is shown at (the card less its padding).
  QSize shownPhotoSize() const { return _shownPhotoSize; }
  ImageWithFaceAnnotationsWidget* annotations() const { return _annotations; }

 private:
  ImageWithFaceAnnotationsWidget* _annotations = nullptr;
  QSize _shownPhotoSize;
};
