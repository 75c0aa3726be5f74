#include "optimal_group_photo/preview/ogp_file_fade_in.h"

#include <QFutureWatcher>

#include <memory>
#include <utility>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/fade_in_image_widget.h"

OgpFileFadeIn::OgpFileFadeIn(ImageFit fit, QWidget* parent) : QWidget(parent), _fit(fit) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

OgpFileFadeIn::~OgpFileFadeIn() = default;

void OgpFileFadeIn::setFile(const QString& key, const QString& path, QSize decodeSize) {
  if (key == _key) return;
  _key = key;
  // Another file's picture, stretched to this one's size, would stand under the new photo's face boxes until
  // the decode comes back; a new key of the same file keeps its picture meanwhile.
  if (path != std::exchange(_path, path)) delete _view;
  const std::uint64_t generation = ++_generation;
  ++_decodeCount;
  auto* watcher = new QFutureWatcher<QImage>(this);  // an answer after the view is gone goes with it
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, key] {
    watcher->deleteLater();
    if (generation != _generation) return;
    _shownKey = key;
    _show(watcher->future().resultCount() > 0 ? watcher->result() : QImage());
  });
  watcher->setFuture(DecodedImageCache::decodeOffThread(path, decodeSize));
}

QImage OgpFileFadeIn::image() const { return _view ? _view->image() : QImage(); }

void OgpFileFadeIn::_show(QImage image) {
  if (image.isNull()) {
    // A file that cannot be read shows nothing rather than the photo before it; the photo below shows through.
    delete _view;
    return;
  }
  auto created = FadeInImageWidget::create({.decoded = std::make_shared<const QImage>(std::move(image))}, _fit);
  if (!created) return;
  delete _view;
  _view = created->release();
  _view->setParent(this);
  _view->setAttribute(Qt::WA_TransparentForMouseEvents);
  _view->setGeometry(rect());
  _view->show();
  Q_EMIT imageArrived();
}

void OgpFileFadeIn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_view) _view->setGeometry(rect());
}
