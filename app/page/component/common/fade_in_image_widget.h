// The photo view of the tools' grids, thumbnails and covers: the image fades in over a transparent
// placeholder, optionally decoded at a reduced size, and is decoded again only when its source really
// changed. A failed load shows the error view. Given the app's decoded-image cache, a photo file is decoded
// through it, away from the UI thread, and fades in once its decode has answered.
#pragma once

#include <QImage>
#include <QWidget>

#include <expected>
#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/common/fade_in_image_source.h"
#include "page/component/common/image_fit.h"

class DecodedImageCache;
class ImageLevels;
class QPainter;
class QVariantAnimation;
template <typename T>
class QFutureWatcher;

class APP_EXPORT FadeInImageWidget : public QWidget {
  Q_OBJECT

 public:
  using ErrorBuilder = std::function<std::unique_ptr<QWidget>()>;
  static constexpr int kFadeInMs = 200;

  // Fails for a source with neither bytes nor a file (a mistake of the caller).
  static std::expected<std::unique_ptr<FadeInImageWidget>, QString> create(FadeInImageSource source,
                                                                          ImageFit fit = ImageFit::Cover,
                                                                          ErrorBuilder errorBuilder = {},
                                                                          DecodedImageCache* images = nullptr);

  ~FadeInImageWidget() override;

  // A new source decodes again only when fadeInImageNeedsRebuild says so.
  std::expected<void, QString> setSource(FadeInImageSource source);
  void setFit(ImageFit fit);
  // For a view that zooms (its size changing at every step): each new size below the image's is scaled
  // from the nearest of the image's halvings at least as large, not from the whole image, and away from
  // the UI thread; until that scale is ready the level is drawn stretched to the size.
  void setDrawnFromLevels(bool fromLevels);
  // Drawn smoothly scaled at its size, not stretched while a scale is made.
  bool showsItsSize() const;
  const QImage& image() const { return _image; }
  int decodeCount() const { return _decodeCount; }
  // Its photo file's decode has not answered yet.
  bool awaitsDecode() const { return _awaitsDecode; }
  bool showsError() const { return _errorView != nullptr; }
  double opacity() const { return _opacity; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  FadeInImageWidget(FadeInImageSource source, ImageFit fit, ErrorBuilder errorBuilder, DecodedImageCache* images);
  void load();
  bool _decodesThroughCache() const;
  void _askCache();
  void _show(QImage image);
  QImage _sourceFor(QSize pixels);
  QSize _drawnPixels() const;
  void _scaleOffThread(QSize pixels);

  FadeInImageSource _source;
  ImageFit _fit;
  ErrorBuilder _errorBuilder;
  DecodedImageCache* _images;  // outlives the widget; none: decoded here
  bool _awaitsDecode = false;
  QImage _image;
  // The image scaled to the size it is drawn at, made once per size: drawing it smoothly scaled at every
  // paint costs far more than the copy.
  QImage _drawn;
  bool _fromLevels = false;
  std::unique_ptr<const ImageLevels> _levels;  // made at the first paint that needs them
  // The smooth scale under way off the UI thread, and its size; none when none runs.
  std::unique_ptr<QFutureWatcher<QImage>> _scaling;
  QSize _scalingTo;
  int _decodeCount = 0;
  double _opacity = 0;
  QVariantAnimation* _fade = nullptr;
  std::unique_ptr<QWidget> _errorView;
};
