// The thumbnail a pick grid cell paints itself: its file decoded through the app's image cache away from the
// UI thread, faded in once the decode answers (a picture the cache already holds, as when scrolling back,
// shows at once), and scaled to the size it is drawn at when the picture or the cell's size changes, so that a
// paint only copies it. A decoded picture that arrives (or is placed anew before any of it shows) is scaled away
// from the UI thread too, and its fade starts once that copy is ready: cells coming into view all at once do not
// hold up a frame with their scaling. A file that cannot be decoded shows the image glyph.
#pragma once

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "page/component/common/image_fit.h"

class DecodedImageCache;
class QPainter;
class QVariantAnimation;

class APP_EXPORT PpCellThumbnail : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFadeInMs = 200;
  // Runs a scaling of an arrived picture off the UI thread.
  using Run = std::function<QFuture<QImage>(std::function<QImage()> job)>;

  // `images` must outlive the thumbnail; `runScaling` none: the shared thread pool.
  PpCellThumbnail(QString path, int decodeWidth, DecodedImageCache& images, Run runScaling = {},
                  QObject* parent = nullptr);
  ~PpCellThumbnail() override;

  const QString& path() const { return _path; }
  // Where the cell will draw it: the picture is scaled for that now, or once it arrives.
  void placeIn(QSize box, ImageFit fit, double devicePixelRatio);
  // `zoom` grows the picture about the box's centre (1: as fitted); the box clips it.
  void paint(QPainter& painter, const QRect& box, ImageFit fit, double devicePixelRatio, double zoom = 1);
  // Shown in full or as the glyph of a photo that cannot be shown; false while decoding or fading in.
  bool settled() const { return _failed || (!_image.isNull() && _opacity >= 1.0); }
  bool failed() const { return _failed; }
  // Nothing of it is drawn now: not decoded yet, still being scaled, or at the very start of its fade.
  bool showsNothing() const { return !_failed && (_image.isNull() || _scaling || _opacity <= 0); }
  // Fading in; not while an arrived picture is still being scaled (nothing of it shows yet).
  bool fading() const { return !_image.isNull() && !_scaling && _opacity < 1.0; }
  // The picture drawn now, for callers that keep what they painted: a new picture has another key.
  qint64 pictureKey() const { return _image.cacheKey(); }

 Q_SIGNALS:
  // The picture or its fade moved on: repaint.
  void changed();

 private:
  void _ask(bool fadeIn);
  void _show(QImage image, bool fadeIn);
  // The size the picture is drawn at in its box.
  QSizeF _fittedSize() const;
  // The pixels of a drawn size, when that is smaller than decoded; empty otherwise.
  QSize _reducedPixels(QSizeF drawn, double devicePixelRatio) const;
  // The picture scaled smoothly to `pixels` when it is drawn smaller than decoded; none otherwise.
  const QImage* _scaledTo(QSize pixels, double devicePixelRatio);
  // An arrived picture: scaled away for the box it is placed in, then faded in.
  void _scaleForFade();
  QCoro::Task<> _scaleAway(QSize pixels);
  void _startFade();

  QString _path;
  QSize _decodeSize;
  DecodedImageCache& _images;
  Run _runScaling;
  bool _awaitsDecode = false;
  bool _scaling = false;  // an arrived picture waits for its scaled copy before it fades in
  QSize _scalingTo;       // the pixels of that copy
  quint64 _scaleGeneration = 0;  // a copy that arrives after a newer picture or box is dropped
  bool _failed = false;
  QImage _image;
  QImage _drawn;  // the image scaled to the size it is drawn at
  QSize _box;
  ImageFit _fit = ImageFit::Cover;
  double _ratio = 1;
  double _opacity = 0;
  QVariantAnimation* _fade;
};
