/*
 * Shows a remote picture requested at its display width: the constructor looks in the disk cache
 * first and asks the network only on a miss. Both ways end in the same step, which decodes the
 * bytes, refreshes the layout and emits loaded. A cached picture is set before the constructor
 * returns, so a caller has to check hasImage too, as that signal has already passed.
 */
#include "page/component/common/cloud_thumbnail_image.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

#include "utils/cloud_image_disk_cache.h"
#include "utils/cloud_image_url.h"

CloudThumbnailImage::CloudThumbnailImage(QString url, CloudThumbnailOptions options, QNetworkAccessManager& network,
                                         CloudImageDiskCache& cache, QWidget* parent)
    : QWidget(parent), _options(options), _thumbnailUrl(CommonUtil::scaleImage(url, options.thumbnailWidth)) {
  // With only one of the two given, nothing is fixed and the size hint takes the other from the
  // picture.
  if (_options.width && _options.height) setFixedSize(qRound(*_options.width), qRound(*_options.height));
  _load(network, cache);
}

QSize CloudThumbnailImage::sizeHint() const {
  // Dividing by the pixel ratio gives logical units: 400 pixels at ratio 2 count as 200.
  const QSizeF image = _image.isNull() ? QSizeF() : QSizeF(_image.size()) / _image.devicePixelRatio();
  const qreal width = _options.width.value_or(image.width());
  const qreal height = _options.height.value_or(image.height());
  return QSizeF(width, height).toSize();
}

void CloudThumbnailImage::_load(QNetworkAccessManager& network, CloudImageDiskCache& cache) {
  if (const std::optional<QByteArray> cached = cache.find(_thumbnailUrl)) {
    _setImage(*cached);
    return;
  }
  QNetworkReply* reply = network.get(QNetworkRequest(QUrl(_thumbnailUrl)));
  const QPointer<CloudThumbnailImage> self(this);
  const QString url = _thumbnailUrl;
  // The reply is the context, not the widget, so the bytes are still stored when the widget has
  // gone. The cache is held by reference and must outlive the request.
  connect(reply, &QNetworkReply::finished, reply, [self, reply, url, &cache] {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
      qDebug() << "云端图片加载失败:" << url << reply->errorString();
      return;
    }
    const QByteArray bytes = reply->readAll();
    if (const auto stored = cache.store(url, bytes); !stored) qDebug() << stored.error();
    if (self) self->_setImage(bytes);  // the view may have gone while the image loaded
  });
}

void CloudThumbnailImage::_setImage(const QByteArray& bytes) {
  // A thumbnail is a picture: SVG text in its place is not drawn, since Qt's SVG reader would expand the
  // entities its DOCTYPE declares.
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  const QByteArray format = QImageReader::imageFormat(&buffer);
  if (format.startsWith("svg")) {
    qDebug() << "云端图片不是位图，未显示:" << _thumbnailUrl;
    return;
  }
  QPixmap image;
  // Bytes that do not decode leave the box as it was, and loaded is not emitted.
  if (!image.loadFromData(bytes, format.isEmpty() ? nullptr : format.constData())) return;
  image.setDevicePixelRatio(devicePixelRatioF());
  _image = image;
  updateGeometry();
  update();
  Q_EMIT loaded();
}

void CloudThumbnailImage::paintEvent(QPaintEvent*) {
  if (_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), _options.cornerRadius, _options.cornerRadius);
  painter.setClipPath(clip);
  const QSizeF image = QSizeF(_image.size()) / _image.devicePixelRatio();
  painter.drawPixmap(fittedRect(image, QRectF(rect()), _options.fit), _image, QRectF(_image.rect()));
}
