// A photo shown whole (contain) in a box of a wanted size, never enlarged beyond its layout limits, with a
// square frame around each detected face: the faces of the highlighted person, or of nobody when none is
// highlighted, in the accent colour, the others in white. The photo comes decoded 1200 wide from the shared
// image cache; the faces are read again when the photo or the highlighted person changes, and frames are
// drawn only once they have arrived for the current photo.
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/service/fc_background_tasks.h"
#include "data/face/face_model.h"
#include "face_cluster/page/view/fc_face_annotation_geometry.h"
#include "page/component/common/decoded_image_cache.h"

class APP_EXPORT ImageWithFaceAnnotationsWidget : public QWidget {
  Q_OBJECT

 public:
  using LoadFaces = std::function<QCoro::Task<std::vector<FaceModel>>(std::int64_t imageId)>;

  // `images` decodes at kFcAnnotationDecodeWidth; it may go before this widget.
  ImageWithFaceAnnotationsWidget(DecodedImageCache& images, LoadFaces loadFaces, QWidget* parent = nullptr);

  void setImage(ImageModel image, std::optional<std::int64_t> highlightClusterId, QSizeF wantedSize);

  const std::optional<ImageModel>& image() const { return _image; }
  const std::vector<FaceModel>& faces() const { return _faces; }
  bool isLoading() const { return _isLoading; }
  // The photo's recorded size; none when a side is not recorded.
  const std::optional<QSize>& imageSize() const { return _imageSize; }
  // The wanted size within the layout limits.
  QSizeF displaySize() const;
  // How the frames are placed now; none while no frame is drawn.
  std::optional<FcFaceAnnotationLayout> annotationLayout() const;
  QSize sizeHint() const override;
  QCoro::Task<> idle() const { return _tasks.idle(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> _loadFaces(std::int64_t imageId, quint64 generation);

  QPointer<DecodedImageCache> _images;
  LoadFaces _loadFacesFrom;
  FcBackgroundTasks _tasks;
  std::optional<ImageModel> _image;
  std::optional<std::int64_t> _highlightClusterId;
  QSizeF _wantedSize;
  std::vector<FaceModel> _faces;
  bool _isLoading = true;
  std::optional<QSize> _imageSize;
  quint64 _generation = 0;
};
