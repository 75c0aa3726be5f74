#include "smart_pick/page/grid/sp_cell_pictures.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "page/component/common/image_fit.h"

size_t qHash(const SpCellPictureKey& key, size_t seed) {
  return qHashMulti(seed, key.source, key.cell.width(), key.cell.height(), key.wholePhoto, key.ground, key.page);
}

QImage spMakeCellPicture(const QImage& source, const SpCellPictureShape& shape) {
  const bool onPage = qAlpha(shape.page) == 255;
  QImage picture(shape.deviceSize, onPage ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  picture.fill(onPage ? QColor::fromRgb(shape.page) : QColor(Qt::transparent));
  if (source.isNull() || shape.deviceSize.isEmpty() || shape.ratio <= 0) return picture;
  // Fitted in device pixels, so the reduction lands on whole pixels of the picture.
  const QRectF cell(QPointF(0, 0), QSizeF(shape.deviceSize));
  const QRectF target =
      fittedRect(QSizeF(source.size()), cell, shape.wholePhoto ? ImageFit::Contain : ImageFit::Cover);
  // An area-averaging reduction first: the painter's own smooth scaling only blends neighbours.
  const QSize scaledSize(std::max(1, qRound(target.width())), std::max(1, qRound(target.height())));
  const QImage scaled = source.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    const double radius = shape.radius * shape.ratio;
    corners.addRoundedRect(cell, radius, radius);
    if (qAlpha(shape.ground) > 0) painter.fillPath(corners, QColor::fromRgba(shape.ground));
    painter.setClipPath(corners);
    painter.drawImage(QRectF(target.topLeft(), QSizeF(scaledSize)), scaled);
  }
  picture.setDevicePixelRatio(shape.ratio);
  return picture;
}

SpCellPictures::SpCellPictures(QObject* parent) : QObject(parent) { _ready.setMaxCost(kBudgetKiB); }

SpCellPictures::~SpCellPictures() = default;

const QImage* SpCellPictures::find(const QImage& source, const SpCellPictureShape& shape) {
  const SpCellPictureKey key{.source = source.cacheKey(),
                             .cell = shape.deviceSize,
                             .wholePhoto = shape.wholePhoto,
                             .ground = shape.ground,
                             .page = shape.page};
  if (const QImage* ready = _ready.object(key)) return ready;
  if (_making.contains(key) || _making.size() >= kMaxInFlight || source.isNull() || shape.deviceSize.isEmpty()) {
    return nullptr;
  }
  _making.insert(key);
  // The cells of one paint are made as one job, started once the paint is over: starting a pool job per cell
  // would wake a worker from the middle of every frame.
  if (_batch.empty()) QMetaObject::invokeMethod(this, &SpCellPictures::_startBatch, Qt::QueuedConnection);
  _batch.push_back({key, source, shape});
  return nullptr;
}

void SpCellPictures::_startBatch() {
  if (_batch.empty()) return;
  // The watcher is a child: pictures made after the grid has gone are dropped with it.
  auto* watcher = new QFutureWatcher<std::vector<Made>>(this);
  connect(watcher, &QFutureWatcher<std::vector<Made>>::finished, this, [this, watcher] {
    watcher->deleteLater();
    for (Made& made : watcher->future().result()) {
      _making.remove(made.key);
      const qint64 costKiB = std::max<qint64>(1, made.picture.sizeInBytes() / 1024);
      _ready.insert(made.key, new QImage(std::move(made.picture)), costKiB);
    }
    Q_EMIT pictureReady();
  });
  watcher->setFuture(QtConcurrent::run([batch = std::exchange(_batch, {})] {
    std::vector<Made> made;
    made.reserve(batch.size());
    for (const Wanted& wanted : batch) made.push_back({wanted.key, spMakeCellPicture(wanted.source, wanted.shape)});
    return made;
  }));
}
