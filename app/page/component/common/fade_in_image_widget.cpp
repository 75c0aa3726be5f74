#include "page/component/common/fade_in_image_widget.h"

#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

std::expected<std::unique_ptr<FadeInImageWidget>, QString> FadeInImageWidget::create(FadeInImageSource source,
                                                                                    ImageFit fit,
                                                                                    ErrorBuilder errorBuilder) {
  if (auto checked = checkFadeInImageSource(source); !checked) return std::unexpected(checked.error());
  return std::unique_ptr<FadeInImageWidget>(new FadeInImageWidget(std::move(source), fit, std::move(errorBuilder)));
}

FadeInImageWidget::FadeInImageWidget(FadeInImageSource source, ImageFit fit, ErrorBuilder errorBuilder)
    : _source(std::move(source)), _fit(fit), _errorBuilder(std::move(errorBuilder)) {
  _fade = new QVariantAnimation(this);
  _fade->setDuration(kFadeInMs);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _opacity = value.toDouble();
    update();
  });
  load();
}

std::expected<void, QString> FadeInImageWidget::setSource(FadeInImageSource source) {
  if (auto checked = checkFadeInImageSource(source); !checked) return checked;
  const bool rebuild = fadeInImageNeedsRebuild(_source, source);
  _source = std::move(source);
  if (rebuild) load();
  return {};
}

void FadeInImageWidget::setFit(ImageFit fit) {
  _fit = fit;
  update();
}

void FadeInImageWidget::load() {
  ++_decodeCount;
  _image = decodeFadeInImage(_source);
  _drawn = QImage();
  _errorView.reset();
  if (_image.isNull()) {
    _errorView = _errorBuilder ? _errorBuilder() : std::make_unique<QLabel>();
    _errorView->setParent(this);
    _errorView->setGeometry(rect());
    _errorView->show();
    return;
  }
  _fade->stop();
  _fade->setStartValue(0.0);
  _fade->setEndValue(1.0);
  _opacity = 0;
  _fade->start();
}

void FadeInImageWidget::paintEvent(QPaintEvent*) {
  if (_image.isNull()) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setOpacity(_opacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF target = fittedRect(_image.size(), rect(), _fit);
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (target.size() * ratio).toSize();
  if (pixels.width() >= _image.width() || pixels.isEmpty()) {
    painter.drawImage(target, _image);  // drawn at full size or enlarged: nothing to save
    return;
  }
  if (_drawn.size() != pixels) {
    _drawn = _image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    _drawn.setDevicePixelRatio(ratio);
  }
  painter.drawImage(target.topLeft(), _drawn);
}

void FadeInImageWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_errorView) _errorView->setGeometry(rect());
}
