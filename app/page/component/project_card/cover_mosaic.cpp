#include "page/component/project_card/cover_mosaic.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/cover_tiles.h"

namespace {

constexpr int kMosaicPhotos = 3;
constexpr double kGap = 1;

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

std::unique_ptr<QWidget> buildProjectMosaicCover(const QStringList& photos, qint64 imageCount, QSize cover,
                                                 DecodedImageCache* images) {
  if (photos.isEmpty()) return faintCoverBox(cover);
  auto mosaic = std::make_unique<QWidget>();
  mosaic->setFixedSize(cover);
  const std::vector<QRectF> tiles = projectMosaicTiles(static_cast<int>(photos.size()), QSizeF(cover));
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const QRect box = tiles[i].toRect();
    auto created = FadeInImageWidget::create(
        FadeInImageSource{.filePath = photos[static_cast<qsizetype>(i)], .cacheWidth = kMosaicDecodeWidth},
        ImageFit::Cover, [size = box.size()] { return faintCoverBox(size); }, images);
    std::unique_ptr<QWidget> tile = created ? std::unique_ptr<QWidget>(std::move(*created)) : faintCoverBox(box.size());
    QWidget* placed = tile.release();  // owned by the mosaic from here on
    placed->setParent(mosaic.get());
    placed->setGeometry(box);
  }
  if (const QString veil = projectMosaicVeilText(static_cast<int>(photos.size()), imageCount); !veil.isEmpty()) {
    auto* label = new QLabel(veil, mosaic.get());
    label->setObjectName(QStringLiteral("mosaicVeil"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 128); color: rgba(255, 255, 255, 204); font-size: 12px; }"));
    label->setGeometry(tiles.back().toRect());
  }
  return mosaic;
}
