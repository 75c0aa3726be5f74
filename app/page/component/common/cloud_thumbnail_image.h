// A cloud image shown as a thumbnail of the width it is displayed at, loaded through the disk cache.
// Until it arrives (and when it fails, or is not a picture but SVG text) the box stays empty.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "page/component/common/image_fit.h"

class QNetworkAccessManager;
class CloudImageDiskCache;

struct CloudThumbnailOptions {
  qreal thumbnailWidth = 0;     // logical width the thumbnail is requested for
  std::optional<qreal> width;   // layout size; none takes the image's
  std::optional<qreal> height;
  ImageFit fit = ImageFit::Cover;
  qreal cornerRadius = 0;
};

class APP_EXPORT CloudThumbnailImage : public QWidget {
  Q_OBJECT

 public:
  CloudThumbnailImage(QString url, CloudThumbnailOptions options, QNetworkAccessManager& network,
                      CloudImageDiskCache& cache, QWidget* parent = nullptr);

  const QString& thumbnailUrl() const { return _thumbnailUrl; }
  bool hasImage() const { return !_image.isNull(); }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void loaded();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _load(QNetworkAccessManager& network, CloudImageDiskCache& cache);
  void _setImage(const QByteArray& bytes);

  CloudThumbnailOptions _options;
  QString _thumbnailUrl;
  QPixmap _image;
};
