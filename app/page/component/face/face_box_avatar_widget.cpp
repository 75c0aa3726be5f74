/*
 * Shows the part of a photo planned for a face in a small rounded square, with a placeholder while
 * it waits and an icon when decoding fails. Everything passes through _rebuild, which plans the
 * crop from the photo's size and then shows the decoded image or starts a decode. Two asynchronous
 * answers, the photo's size and the decoded image, store their result and call _rebuild again.
 * Both must therefore be checked or cancelled when the face changes, so that a late answer does
 * not show the wrong photo.
 */
#include "page/component/face/face_box_avatar_widget.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>
#include <exception>

#include "bridge_client/engine_image_tools_api.h"
#include "page/component/common/fade_in_image_decode.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_glyphs.h"

namespace {

const QColor kFaintFill(255, 255, 255, 26);    // white at 10%
const QColor kPersonColor(255, 255, 255, 77);  // white at 30%
const QColor kErrorColor(255, 0, 0, 128);      // red at 50%

// Rounds to whole pixels but never below 1, so a size of 0.3 still gives a widget of side 1.
int sideOf(double size) { return std::max(1, static_cast<int>(std::lround(size))); }

QPainterPath roundedSquare(double size, std::optional<double> borderRadius) {
  QPainterPath path;
  // Without a radius the full side is used; Qt limits it to half the side, which makes a circle.
  const double radius = borderRadius.value_or(size);
  path.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
  return path;
}

// The faint square with the person icon in its middle.
class FaceBoxPlaceholder final : public QWidget {
 public:
  FaceBoxPlaceholder(std::optional<double> borderRadius, double size) : _radius(borderRadius), _size(size) {
    setFixedSize(sideOf(size), sideOf(size));
    auto* person = new CardGlyphWidget(CardGlyph::Person, size * 0.5, kPersonColor, this);
    person->move((width() - person->width()) / 2, (height() - person->height()) / 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedSquare(_size, _radius), kFaintFill);
  }

 private:
  std::optional<double> _radius;
  double _size;
};

// A coroutine, so that the path lives as long as the engine call that refers to it.
QCoro::Task<bridge::ImageDimensions> readWithEngine(QString path) {
  auto reading = EngineImageTools::getImageDimensions(path);
  co_return co_await reading;
}

}  // namespace

std::unique_ptr<QWidget> faceBoxPlaceholder(std::optional<double> borderRadius, double size) {
  return std::make_unique<FaceBoxPlaceholder>(borderRadius, size);
}

FaceBoxAvatarWidget::FaceBoxAvatarWidget(FaceModel face, FaceBoxAvatarOptions options, DimensionsReader readDimensions,
                                         QWidget* parent)
    : QWidget(parent),
      _face(std::move(face)),
      _options(options),
      _readDimensions(readDimensions ? std::move(readDimensions) : DimensionsReader(&readWithEngine)) {
  // Comes before the size is read, so the placeholder is there while the answer is awaited.
  _rebuild();
  _resolveDimsIfNeeded();
}

void FaceBoxAvatarWidget::setFace(FaceModel face, FaceBoxAvatarOptions options) {
  // Has to be worked out before _face is overwritten. For the same id and path a size already read
  // stays valid, and a read still running is not started twice.
  const bool samePhoto = face.id == _face.id && face.image.has_value() == _face.image.has_value() &&
                         (!face.image || face.image->path == _face.image->path);
  _face = std::move(face);
  _options = options;
  if (!samePhoto) _resolved.reset();
  _rebuild();
  if (!samePhoto) _resolveDimsIfNeeded();
}

std::optional<QSize> FaceBoxAvatarWidget::photoSize() const {
  // Both sides must be positive; a face with only one of them known falls back to the size read
  // from the file, which may still be absent.
  if (_face.image && _face.image->width.value_or(0) > 0 && _face.image->height.value_or(0) > 0)
    return QSize(static_cast<int>(*_face.image->width), static_cast<int>(*_face.image->height));
  return _resolved;
}

void FaceBoxAvatarWidget::_resolveDimsIfNeeded() {
  if (!_face.image || _face.image->path.isEmpty()) return;
  if (_face.image->width.value_or(0) > 0 && _face.image->height.value_or(0) > 0) return;
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle. Path and id are passed by value so that they live in the coroutine's frame.
  _resolveDims(_face.image->path, _face.id);
}

QCoro::Task<> FaceBoxAvatarWidget::_resolveDims(QString path, std::int64_t faceId) {
  // Becomes null when the widget is destroyed during the wait; it must be tested before any member
  // is touched after the co_await.
  QPointer<FaceBoxAvatarWidget> self(this);
  // A copy in this frame: the reader may be a coroutine lambda, which must outlive its call even when the
  // view goes first.
  const DimensionsReader reader = _readDimensions;
  bridge::ImageDimensions dimensions;
  try {
    auto reading = reader(path);
    dimensions = co_await reading;
  } catch (const std::exception& error) {
    qDebug().noquote() << "face avatar size unreadable:" << path << error.what();  // the placeholder stays
    co_return;
  }
  // The answer may come after the view is gone or shows another face.
  if (!self || _face.id != faceId || !_face.image || _face.image->path != path) co_return;
  // A size of zero cannot be planned with, so the placeholder stays.
  if (dimensions.width == 0 || dimensions.height == 0) co_return;
  _resolved = QSize(static_cast<int>(dimensions.width), static_cast<int>(dimensions.height));
  _rebuild();
}

QString FaceBoxAvatarWidget::_imageKey() const {
  // Names the face and photo but not the decode size, so a resize keeps the existing view. Face 7
  // with /a.jpg gives "facebox_7_/a.jpg".
  return QStringLiteral("facebox_") + QString::number(_face.id) + u'_' + (_face.image ? _face.image->path : QString());
}

void FaceBoxAvatarWidget::_rebuild() {
  const int side = sideOf(_options.size);
  setFixedSize(side, side);
  // The mask also clips child widgets, which is what rounds the photo's corners; painting a
  // rounded background alone would not.
  setMask(QRegion(roundedSquare(_options.size, _options.borderRadius).toFillPolygon().toPolygon()));
  const std::optional<QSize> photo = photoSize();
  _plan = photo ? planFaceBoxAvatar(_face, photo->width(), photo->height(), _options.size, _options.minDecodeWidth,
                                    devicePixelRatioF())
                : std::nullopt;
  // Removed on each pass; _showDecoded puts it back if the error still holds.
  delete _errorIcon;
  _errorIcon = nullptr;
  // Another face or photo gets a fresh view; the same one only moves (and decodes again for a new width).
  if (!_plan || (_image && _builtKey != _imageKey())) {
    delete _image;
    _image = nullptr;
    _builtKey.clear();
  }
  if (!_plan) {
    _cancelDecode();
    _showPlaceholder();
    update();
    return;
  }
  const DecodeKey key{_face.image->path, _plan->decodeWidth, _plan->decodeHeight};
  // The path taken when a decode has just finished, and also when only the position changed and
  // the decoded size still fits. A decode running for another size is no longer wanted then.
  if (_decodedFor == key) {
    _cancelDecode();
    _showDecoded();
  } else {
    _startDecode(key);
    // Until the photo arrives, the same face's earlier decode stands in, stretched to the new place.
    if (_image) {
      _image->setGeometry(_plan->imageRect.toRect());
    } else {
      _showPlaceholder();
    }
  }
  update();
}

void FaceBoxAvatarWidget::_startDecode(const DecodeKey& key) {
  // Repeated rebuilds for the same path and size leave the running decode alone instead of
  // starting it over.
  if (_decoding && _decodingFor == key) return;
  _cancelDecode();
  _decodingFor = key;
  auto* watcher = new QFutureWatcher<QImage>(this);
  _decoding = watcher;
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
    const QFuture<QImage> future = watcher->future();
    // A decode without a result is stored as a null image under its key. It counts as done, so
    // _rebuild shows the error instead of trying again endlessly.
    _decoded = std::make_shared<const QImage>(future.resultCount() > 0 ? future.result() : QImage());
    _decodedFor = _decodingFor;
    // Must be cleared before _rebuild, which calls _cancelDecode: that would delete the watcher
    // while its own signal is still being delivered. For the same reason it is freed with
    // deleteLater.
    _decoding = nullptr;
    watcher->deleteLater();
    _rebuild();
  });
  // Set only after the connection is made, so that a decode that ends at once is not missed.
  watcher->setFuture(decodeFadeInImageOffThread(
      FadeInImageSource{.filePath = key.path, .cacheWidth = key.width, .cacheHeight = key.height}));
}

void FaceBoxAvatarWidget::_cancelDecode() {
  delete _decoding;  // the decode itself runs to its end on the pool; nobody hears its answer
  _decoding = nullptr;
}

void FaceBoxAvatarWidget::_showPlaceholder() {
  if (_placeholder) return;
  // The parent set on the next line takes over ownership from the released pointer.
  _placeholder = faceBoxPlaceholder(_options.borderRadius, _options.size).release();
  _placeholder->setParent(this);
  _placeholder->show();
}

void FaceBoxAvatarWidget::_showDecoded() {
  // Expects _plan and _decoded to be set. With the placeholder gone, paintEvent draws the faint
  // square itself again.
  delete _placeholder;
  _placeholder = nullptr;
  if (!_decoded->isNull()) {
    const FadeInImageSource source{.filePath = _face.image->path,
                                   .cacheWidth = _plan->decodeWidth,
                                   .cacheHeight = _plan->decodeHeight,
                                   .decoded = _decoded};
    // An existing view only gets the new source, so a new decode width does not replace the
    // widget; _rebuild has already removed a view that belongs to another photo.
    if (_image) {
      (void)_image->setSource(source);
    } else if (auto created =
                   FadeInImageWidget::create(source, ImageFit::Fill, [] { return std::make_unique<QWidget>(); })) {
      _image = created->release();
      _image->setParent(this);
      _image->show();
      _builtKey = _imageKey();
    }
    if (_image) _image->setGeometry(_plan->imageRect.toRect());
  }
  // Reached with no view when the image is null or none could be created. The failed view is
  // deleted and its key cleared, so the next rebuild starts fresh. For a size of 50 the icon is 20
  // wide.
  if (!_image || _image->showsError()) {
    delete _image;
    _image = nullptr;
    _builtKey.clear();
    auto* icon = new CardGlyphWidget(CardGlyph::Error, _options.size * 0.4, kErrorColor, this);
    icon->move((width() - icon->width()) / 2, (height() - icon->height()) / 2);
    icon->show();
    _errorIcon = icon;
  }
}

void FaceBoxAvatarWidget::paintEvent(QPaintEvent*) {
  // Painting here as well would lay two translucent fills over each other and make the square
  // brighter while waiting.
  if (_placeholder) return;  // it paints itself
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(roundedSquare(_options.size, _options.borderRadius), kFaintFill);
}
