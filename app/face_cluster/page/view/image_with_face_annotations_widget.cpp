/*
 * Shows one photo fitted into a box and lays face frames over it. setImage() stores the photo and,
 * if needed, starts an asynchronous read of its faces, numbered by _generation so that only the
 * latest read may change the widget. Painting takes the picture from the shared cache and adds
 * frames once annotationLayout() has all it needs. displaySize() serves the size hint, the picture
 * and the frames alike, which keeps them aligned.
 */
#include "face_cluster/page/view/image_with_face_annotations_widget.h"

#include <QPainter>

#include <limits>

#include "page/component/common/image_fit.h"

namespace {

// QWIDGETSIZE_MAX is Qt's value for no maximum, so it becomes infinity; a real limit such as 800
// passes unchanged.
double limit(int side) { return side >= QWIDGETSIZE_MAX ? std::numeric_limits<double>::infinity() : side; }

}  // namespace

ImageWithFaceAnnotationsWidget::ImageWithFaceAnnotationsWidget(DecodedImageCache& images, LoadFaces loadFaces,
                                                               QWidget* parent)
    : QWidget(parent), _images(&images), _loadFacesFrom(std::move(loadFaces)) {
  connect(&images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
    if (_image && _image->path == path) update();
  });
}

void ImageWithFaceAnnotationsWidget::setImage(ImageModel image, std::optional<std::int64_t> highlightClusterId,
                                              QSizeF wantedSize) {
  // A new path or size under the same id and highlight only repaints and keeps the faces.
  const bool reload = !_image || _image->id != image.id || _highlightClusterId != highlightClusterId;
  _image = std::move(image);
  _highlightClusterId = highlightClusterId;
  _wantedSize = wantedSize;
  updateGeometry();
  if (reload) {
    // Set before the task starts, because a coroutine runs at once up to its first suspension and
    // may already clear the flag.
    _isLoading = true;  // no frames until the faces of this photo are in
    _tasks.start(_loadFaces(_image->id, ++_generation));
  }
  update();
}

// The widget may be destroyed during the wait, so the loader is copied and members are touched
// only after the check of self. If read 1 ends after read 2 has started, its number no longer
// matches and its faces are dropped.
QCoro::Task<> ImageWithFaceAnnotationsWidget::_loadFaces(std::int64_t imageId, quint64 generation) {
  const QPointer<ImageWithFaceAnnotationsWidget> self(this);
  const LoadFaces load = _loadFacesFrom;
  std::vector<FaceModel> faces;
  try {
    auto reading = load(imageId);
    std::vector<FaceModel> read = co_await reading;
    faces = fcFramedFaces(std::move(read));
  } catch (const std::exception&) {
    faces.clear();  // the photo is shown without frames
  }
  if (!self || self->_generation != generation) co_return;
  const ImageModel& image = *self->_image;
  self->_faces = std::move(faces);
  self->_isLoading = false;
  self->_imageSize = image.width && image.height
                         ? std::optional<QSize>(QSize(static_cast<int>(*image.width), static_cast<int>(*image.height)))
                         : std::nullopt;
  self->update();
}

QSizeF ImageWithFaceAnnotationsWidget::displaySize() const {
  const QSize limits = maximumSize();
  return fcDisplaySizeRespectingConstraints(QSizeF(limit(limits.width()), limit(limits.height())), _wantedSize.width(),
                                            _wantedSize.height());
}

std::optional<FcFaceAnnotationLayout> ImageWithFaceAnnotationsWidget::annotationLayout() const {
  if (_isLoading || _faces.empty() || !_imageSize || !_image) return std::nullopt;
  const QSize decoded = fcDecodedImageLayoutSize(_image->width, _image->height);
  if (decoded.width() <= 0 || decoded.height() <= 0) return std::nullopt;
  return FcFaceAnnotationLayout{QSizeF(*_imageSize), QSizeF(decoded), displaySize()};
}

QSize ImageWithFaceAnnotationsWidget::sizeHint() const { return displaySize().toSize(); }

void ImageWithFaceAnnotationsWidget::paintEvent(QPaintEvent*) {
  if (!_image) return;
  QPainter painter(this);
  const QRectF box(QPointF(0, 0), displaySize());
  // Without the cache or a decoded picture the frames are still drawn; imageReady triggers the
  // repaint once the photo is there.
  if (_images) {
    if (const std::optional<QImage> photo = _images->image(_image->path)) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(fittedRect(photo->size(), box, ImageFit::Contain), *photo);
    }
  }
  if (const std::optional<FcFaceAnnotationLayout> layout = annotationLayout())
    paintFcFaceAnnotations(painter, _faces, *layout, _highlightClusterId);
}
