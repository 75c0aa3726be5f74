#include "page/component/project_card/cover_mosaic.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/fade_in_image_source.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/image_fit.h"
#include "page/component/project_card/cover_tiles.h"

namespace {

constexpr int kMosaicPhotos = 3;
constexpr double kGap = 1;
const QColor kMosaicFaint(255, 255, 255, 13);      // a photo that cannot be read
const QColor kMosaicVeilFill(0, 0, 0, 128);        // black at 50 %
const QColor kMosaicVeilInk(255, 255, 255, 204);  // white at 80 %
constexpr int kMosaicVeilTextPx = 12;

}  // namespace

std::vector<QRectF> projectMosaicTiles(int photoCount, QSizeF cover) {
  const double width = cover.width();
  const double height = cover.height();
  switch (std::min(photoCount, kMosaicPhotos)) {
    case 1:
      return {QRectF(0, 0, width, height)};
    case 2: {
      const double first = std::floor((width - kGap) / 2);
      return {QRectF(0, 0, first, height), QRectF(first + kGap, 0, width - kGap - first, height)};
    }
    case kMosaicPhotos: {
      const double square = (height - kGap) / 2;
      const double first = width - kGap - square;
      return {QRectF(0, 0, first, height), QRectF(first + kGap, 0, square, square),
              QRectF(first + kGap, square + kGap, square, square)};
    }
    default:
      return {};
  }
}

QString projectMosaicVeilText(int photoCount, qint64 imageCount) {
  if (photoCount < kMosaicPhotos || imageCount <= kMosaicPhotos) return {};
  return QStringLiteral("共") + QString::number(imageCount) + QStringLiteral("张");
}

namespace {

const QSize kMosaicDecodeSize(kMosaicDecodeWidth, 0);

QSize devicePixels(const QRect& box, qreal ratio) { return (QSizeF(box.size()) * ratio).toSize(); }

}  // namespace

struct ProjectMosaicCover::Tile {
  QString path;
  QRect box;
  QImage image;   // the photo cut to cover the box at `pixels`, with the pixel ratio it was cut for
  QSize pixels;   // the device pixels of the box its cut is for (or asked for)
  qreal ratio = 1;
  QImage source;  // a photo decoded here, without a cache: kept to cut again at another pixel ratio
  bool awaits = false;
  bool failed = false;
  double opacity = 0;
  QVariantAnimation* fade = nullptr;

  bool fadingIn() const { return !failed && !image.isNull() && opacity < 1; }
  // Shown, but cut for another pixel ratio than the one it is drawn at now.
  bool awaitsCut() const { return !failed && !image.isNull() && image.size() != pixels; }
};

ProjectMosaicCover::ProjectMosaicCover(const QStringList& photos, qint64 imageCount, QSize cover,
                                       DecodedImageCache* images, QWidget* parent)
    : QWidget(parent), _images(images) {
  setFixedSize(cover);
  const qreal ratio = devicePixelRatioF();  // the screen's, until the cover is painted at another
  const std::vector<QRectF> boxes = projectMosaicTiles(static_cast<int>(photos.size()), QSizeF(cover));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    auto tile = std::make_unique<Tile>();
    tile->path = photos[static_cast<qsizetype>(i)];
    tile->box = boxes[i].toRect();
    tile->pixels = devicePixels(tile->box, ratio);
    tile->ratio = ratio;
    tile->fade = new QVariantAnimation(this);
    tile->fade->setDuration(FadeInImageWidget::kFadeInMs);
    tile->fade->setStartValue(0.0);
    tile->fade->setEndValue(1.0);
    connect(tile->fade, &QVariantAnimation::valueChanged, this, [this, shown = tile.get()](const QVariant& value) {
      shown->opacity = value.toDouble();
      _lookChanged(*shown, !shown->fadingIn());  // the last step settles the photo
    });
    _tiles.push_back(std::move(tile));
  }
  _veil = projectMosaicVeilText(static_cast<int>(photos.size()), imageCount);
  if (_images) {
    connect(_images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
      for (const auto& tile : _tiles) {
        if (tile->path != path) continue;
        if (tile->awaits) {
          _ask(*tile);
        } else if (tile->awaitsCut()) {
          _takeCut(*tile);
        }
      }
    });
  }
  for (const auto& tile : _tiles) {
    if (_images) {
      _ask(*tile);
    } else {
      tile->source = decodeFadeInImage(FadeInImageSource{.filePath = tile->path, .cacheWidth = kMosaicDecodeWidth});
      _show(*tile, imageCutToCover(tile->source, tile->pixels));
    }
  }
}

ProjectMosaicCover::~ProjectMosaicCover() {
  // The fades point at their tiles: they go first.
  for (const auto& tile : _tiles) delete tile->fade;
}

QRect ProjectMosaicCover::tileRect(int index) const { return _tiles.at(static_cast<std::size_t>(index))->box; }

const QImage& ProjectMosaicCover::tileImage(int index) const {
  return _tiles.at(static_cast<std::size_t>(index))->image;
}

bool ProjectMosaicCover::tileAwaitsDecode(int index) const {
  return _tiles.at(static_cast<std::size_t>(index))->awaits;
}

bool ProjectMosaicCover::tileFailed(int index) const { return _tiles.at(static_cast<std::size_t>(index))->failed; }

void ProjectMosaicCover::_ask(Tile& tile) {
  std::optional<QImage> cut = _images->coverImage(tile.path, kMosaicDecodeSize, tile.pixels);
  // A failed decode is remembered by the cache and not started again: shown as a faint tile at once.
  tile.awaits = !cut && !_images->coverFailure(tile.path, kMosaicDecodeSize, tile.pixels);
  if (!tile.awaits) _show(tile, cut.value_or(QImage()));
}

bool ProjectMosaicCover::_cutFor(Tile& tile, qreal ratio) {
  tile.pixels = devicePixels(tile.box, ratio);
  tile.ratio = ratio;
  if (!tile.source.isNull()) {
    _setCut(tile, imageCutToCover(tile.source, tile.pixels));
    return true;
  }
  if (!_images) return false;
  std::optional<QImage> cut = _images->coverImage(tile.path, kMosaicDecodeSize, tile.pixels);
  if (cut) _setCut(tile, *cut);
  return cut.has_value();  // otherwise made off the UI thread, taken when it is ready
}

void ProjectMosaicCover::_takeCut(Tile& tile) {
  if (_cutFor(tile, tile.ratio)) _lookChanged(tile, !tile.fadingIn());
}

void ProjectMosaicCover::_setCut(Tile& tile, QImage cut) {
  tile.image = std::move(cut);
  if (!tile.image.isNull()) tile.image.setDevicePixelRatio(tile.ratio);
}

void ProjectMosaicCover::_show(Tile& tile, QImage image) {
  // A photo arriving starts its fade over the settled look, which changes only where it showed something
  // before (the veil, which moves over the fading photo) or shows something now (a faint tile).
  const bool settledShowedTile = _settledDraws(tile);
  _setCut(tile, std::move(image));
  tile.failed = tile.image.isNull();
  tile.awaits = false;
  tile.opacity = tile.failed ? 1 : 0;
  if (!tile.failed) tile.fade->start();
  _lookChanged(tile, settledShowedTile || _settledDraws(tile));
}

bool ProjectMosaicCover::_settledDraws(const Tile& tile) const {
  if (tile.fadingIn()) return false;
  const bool veiled = !_veil.isEmpty() && &tile == _tiles.back().get();
  return veiled || tile.failed || (!tile.image.isNull() && tile.opacity > 0);
}

void ProjectMosaicCover::_lookChanged(const Tile& tile, bool settledChanged) {
  _frameStale = true;
  if (settledChanged) _change.settled |= tile.box;
  _change.shown |= tile.box;
  update();
  Q_EMIT lookChanged();
}

ProjectMosaicCover::Change ProjectMosaicCover::takeChange() { return std::exchange(_change, Change{}); }

bool ProjectMosaicCover::fading() const {
  return std::any_of(_tiles.begin(), _tiles.end(), [](const auto& tile) { return tile->fadingIn(); });
}

void ProjectMosaicCover::setDrawnByHost(bool byHost) {
  _drawnByHost = byHost;
  if (byHost) _frame = QImage();  // the host's picture holds the cover
  _frameStale = true;
  update();
}

bool ProjectMosaicCover::hasLook() const {
  return !_veil.isEmpty() || std::any_of(_tiles.begin(), _tiles.end(), [](const auto& tile) {
    return tile->failed || (!tile->image.isNull() && tile->opacity > 0);
  });
}

void ProjectMosaicCover::_drawFrame(QSize pixels, qreal ratio) {
  if (_frame.size() != pixels) _frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  _frame.setDevicePixelRatio(ratio);
  _frame.fill(Qt::transparent);
  QPainter painter(&_frame);
  paintLook(painter, ratio);
  _frameStale = false;
}

void ProjectMosaicCover::paintLook(QPainter& painter, qreal ratio) { _paint(painter, ratio, Layer::All); }

void ProjectMosaicCover::paintSettledLook(QPainter& painter, qreal ratio) { _paint(painter, ratio, Layer::Settled); }

void ProjectMosaicCover::paintFadingLook(QPainter& painter, qreal ratio) { _paint(painter, ratio, Layer::Fading); }

void ProjectMosaicCover::_paint(QPainter& painter, qreal ratio, Layer layer) {
  const auto inLayer = [layer](const Tile& tile) {
    return layer == Layer::All || tile.fadingIn() == (layer == Layer::Fading);
  };
  ++_framesDrawn;
  painter.save();
  for (const auto& tile : _tiles) {
    if (!inLayer(*tile)) continue;
    if (tile->failed) {
      painter.fillRect(tile->box, kMosaicFaint);
      continue;
    }
    if (tile->image.isNull() || tile->opacity <= 0) continue;
    if (tile->image.size() != devicePixels(tile->box, ratio)) _cutFor(*tile, ratio);
    painter.save();
    painter.setClipRect(tile->box, Qt::IntersectClip);  // within what the host clips to, at any pixel ratio
    painter.setOpacity(tile->opacity);
    if (tile->awaitsCut()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(tile->box), tile->image);  // scaled until its cut for this ratio is ready
    } else {
      // Pixel for pixel, without the smooth hint (also when the host set it): with it Qt leaves its fast
      // blend for a fill of spans, which it splits into jobs on the shared thread pool and waits for, behind
      // the photos decoding there.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      painter.drawImage(tile->box.topLeft(), tile->image);
    }
    painter.restore();
  }
  if (!_veil.isEmpty() && !_tiles.empty() && inLayer(*_tiles.back())) {  // over its photo, also while it fades
    const QRect veil = _tiles.back()->box;
    painter.fillRect(veil, kMosaicVeilFill);
    QFont veilFont = font();
    veilFont.setPixelSize(kMosaicVeilTextPx);
    painter.setFont(veilFont);
    painter.setPen(kMosaicVeilInk);
    painter.drawText(veil, Qt::AlignCenter, _veil);
  }
  painter.restore();
}

void ProjectMosaicCover::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  // Nothing to show yet: the card shows through, as before any decode.
  if (_drawnByHost || pixels.isEmpty() || !hasLook()) return;
  if (_frameStale || _frame.size() != pixels || !qFuzzyCompare(_frame.devicePixelRatio(), ratio)) {
    _drawFrame(pixels, ratio);
  }
  QPainter(this).drawImage(QPointF(0, 0), _frame);
}

std::unique_ptr<QWidget> buildProjectMosaicCover(const QStringList& photos, qint64 imageCount, QSize cover,
                                                 DecodedImageCache* images) {
  if (photos.isEmpty()) return faintCoverBox(cover);
  return std::make_unique<ProjectMosaicCover>(photos, imageCount, cover, images);
}
