/*
 * Evicts one file's cache entries size by size: unsized, display size, list widths and detail
 * width. A view that decodes at a new size needs its size added here, or it goes on showing the
 * old picture.
 */
#include "optimal_group_photo/data/ogp_fused_preview_eviction.h"

#include <QFileInfo>
#include <QSize>

#include <cmath>

#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

// The widths the photo list and the hover preview decode at, whatever the photo's size.
constexpr int kOgpListDecodeWidths[] = {500, 800};

// Height 0 marks a decode set by width alone, which is a different key from the full display size.
QSize ogpWidthOnly(std::int64_t width) { return QSize(static_cast<int>(width), 0); }

}  // namespace

void ogpEvictFusedPreviewFileCache(DecodedImageCache& cache, const QString& path, std::optional<std::int64_t> width,
                                   std::optional<std::int64_t> height) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QString key = absolute.isEmpty() ? path : absolute;
  cache.evict(key, QSize());
  const QSizeF display = ogpFusedPreviewDisplayCacheSize(width, height);
  const auto displayWidth = static_cast<std::int64_t>(std::llround(display.width()));
  const auto displayHeight = static_cast<std::int64_t>(std::llround(display.height()));
  if (displayWidth > 0 && displayHeight > 0) {
    cache.evict(key, QSize(static_cast<int>(displayWidth), static_cast<int>(displayHeight)));
    cache.evict(key, ogpWidthOnly(displayWidth));
  }
  for (int listWidth : kOgpListDecodeWidths) cache.evict(key, ogpWidthOnly(listWidth));
  const std::int64_t detailWidth = ogpFusedPreviewEvictDetailWidthPx(width, height);
  // A detail width equal to the display width was already evicted above.
  if (detailWidth != displayWidth) cache.evict(key, ogpWidthOnly(detailWidth));
}
