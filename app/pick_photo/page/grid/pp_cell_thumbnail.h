// The thumbnail a pick grid cell paints itself: its file decoded through the app's image cache away from the
// UI thread, faded in once the decode answers (a picture the cache already holds, as when scrolling back,
// shows at once), and scaled to the size it is drawn at when the picture or the cell's size changes, so that a
// paint only copies it. A file that cannot be decoded shows the image glyph.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "app_export.h"
#include "page/component/common/image_fit.h"

class DecodedImageCache;
class QPainter;
class QVariantAnimation;

class APP_EXPORT PpCellThumbnail : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFadeInMs = 200;

  // `images` must outlive the thumbnail.
  PpCellThumbnail(QString path, int decodeWidth, DecodedImageCache& images, QObject* parent = nullptr);
  ~PpCellThumbnail() override;

  const QString& path() const { return _path; }
  // Where the cell will draw it: the picture is scaled for that now, or once it arrives.
  void placeIn(QSize box, ImageFit fit, double devicePixelRatio);
  // `zoom` grows the picture about the box's centre (1: as fitted); the box clips it.
  void paint(QPainter& painter, const QRect& box, ImageFit fit, double devicePixelRatio, double zoom = 1);
  // Shown in full or as the glyph of a photo that cannot be shown; false while decoding or fading in.
  bool settled() const { return _failed || (!_image.isNull() && _opacity >= 1.0); }
  bool failed() const { return _failed; }
  bool fading() const { return !_image.isNull() && _opacity < 1.0; }
  // The picture drawn now, for callers that keep what they painted: a new picture has another key.
  qint64 pictureKey() const { return _image.cacheKey(); }

 Q_SIGNALS:
  // The picture or its fade moved on: repaint.
  void changed();

 private:
  void _ask(bool fadeIn);
  void _show(QImage image, bool fadeIn);
  // The picture scaled smoothly to `pixels` when it is drawn smaller than decoded; none otherwise.
  const QImage* _scaledTo(QSize pixels, double devicePixelRatio);

  QString _path;
  QSize _decodeSize;
  DecodedImageCache& _images;
  bool _awaitsDecode = false;
  bool _failed = false;
  QImage _image;
  QImage _drawn;  // the image scaled to the size it is drawn at
  QSize _box;
  ImageFit _fit = ImageFit::Cover;
  double _ratio = 1;
  double _opacity = 0;
  QVariantAnimation* _fade;
};
