// The strip cells' pictures, each made once from its decoded thumbnail and crop and then drawn as it is:
// scaling a 300-pixel thumbnail down for every cell of every frame would cost the strip its scrolling.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "app_export.h"
#include "portrait_retouch/page/pr_crop_geometry.h"

class APP_EXPORT PrCellPictures {
 public:
  static constexpr std::size_t kKept = 512;

  // The cell's picture of `picture`, with `crop` applied when given; made again when the picture, the
  // cell size or the crop changed.
  const QImage& cellPicture(std::int64_t imageId, const QImage& picture, QSize cell,
                            const std::optional<PrCropValues>& crop);
  std::size_t size() const { return _entries.size(); }

 private:
  struct Entry {
    qint64 pictureKey = 0;
    QSize cell;
    std::optional<PrCropValues> crop;
    QImage image;
  };
  std::unordered_map<std::int64_t, Entry> _entries;
};
