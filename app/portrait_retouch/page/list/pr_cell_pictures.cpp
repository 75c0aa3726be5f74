/*
 * Serves a cell's scaled picture from _entries and makes it again only when the picture, cell size
 * or crop behind it differs.
 */
#include "portrait_retouch/page/list/pr_cell_pictures.h"

#include "portrait_retouch/page/list/pr_thumbnail_crop.h"

// The returned reference points into _entries, so draw it before the next call, which may replace
// or clear that entry.
const QImage& PrCellPictures::cellPicture(std::int64_t imageId, const QImage& picture, QSize cell,
                                          const std::optional<PrCropValues>& crop) {
  const auto found = _entries.find(imageId);
  if (found != _entries.end() && found->second.pictureKey == picture.cacheKey() && found->second.cell == cell &&
      found->second.crop == crop) {
    return found->second.image;
  }
  if (found == _entries.end() && _entries.size() >= kKept) _entries.clear();  // a long scroll: start afresh
  Entry& entry = _entries[imageId];
  entry = Entry{.pictureKey = picture.cacheKey(),
                .cell = cell,
                .crop = crop,
                .image = crop ? prCroppedThumbnail(picture, cell, *crop) : prCoverImage(picture, cell)};
  return entry.image;
}
