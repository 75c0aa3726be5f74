// A rewritten preview file leaves the decoded-image cache at exactly the sizes the best-group views decode
// it at, keyed by its absolute path; its other sizes and other files stay.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "optimal_group_photo/data/ogp_fused_preview_eviction.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

// Fills a fresh cache per case through a counting fake decoder, evicts one file's preview sizes,
// then asks for each size again: an empty answer means evicted, an image means kept. The widths
// 500 and 800 go in each case, next to sizes derived from the photo. For 8000 × 6000 the display
// and detail widths are both 4000, so 1600 has to stay.
TEST(OgpFusedPreviewEvictionTest, ForgetsTheViewsSizesOfThatFileOnly) {
  struct Case {
    const char* label;
    std::optional<std::int64_t> width, height;
    std::vector<QSize> evicted;
    std::vector<QSize> kept;
  };
  const std::vector<Case> cases{
      {"default size: the detail width differs",
       std::nullopt,
       std::nullopt,
       {QSize(), QSize(800, 600), QSize(800, 0), QSize(500, 0), QSize(1600, 0)},
       {QSize(1200, 0), QSize(4000, 0), QSize(600, 0)}},
      {"8000 × 6000: shown at half size, the detail width is the display width",
       8000,
       6000,
       {QSize(), QSize(4000, 3000), QSize(4000, 0), QSize(500, 0), QSize(800, 0)},
       {QSize(1600, 0), QSize(800, 600), QSize(3000, 0)}},
      {"150 × 100: the detail width is raised to 400",
       150,
       100,
       {QSize(), QSize(150, 100), QSize(150, 0), QSize(500, 0), QSize(800, 0), QSize(400, 0)},
       {QSize(300, 0), QSize(1600, 0)}},
  };
  // Built from the current folder, because the eviction below gets only the bare file name and has
  // to arrive at this same key.
  const QString file = QDir::current().absoluteFilePath(QStringLiteral("fused_3.jpg"));
  const QString other = QDir::current().absoluteFilePath(QStringLiteral("fused_4.jpg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int decodes = 0;
    // Counts requests that reach the decoder and answers at once with a tiny image, so no file has
    // to exist on disk.
    DecodedImageCache cache([&decodes](const QString&, QSize) {
      ++decodes;
      return QtFuture::makeReadyFuture(QImage(2, 2, QImage::Format_ARGB32));
    });
    std::vector<QSize> all = c.evicted;
    all.insert(all.end(), c.kept.begin(), c.kept.end());
    for (QSize size : all) cache.image(file, size);
    cache.image(other, QSize());
    // Anything the cache posted to the event loop runs before the eviction, otherwise a later miss
    // would not prove that an entry was removed.
    QCoreApplication::processEvents();
    // One decode per listed size plus one for the other file, for example 5 + 3 + 1 = 9 in the
    // first case.
    ASSERT_EQ(decodes, static_cast<int>(all.size()) + 1);

    ogpEvictFusedPreviewFileCache(cache, QStringLiteral("fused_3.jpg"), c.width, c.height);  // relative: made absolute
    for (QSize size : c.evicted) EXPECT_FALSE(cache.image(file, size)) << size.width() << "x" << size.height();
    for (QSize size : c.kept) EXPECT_TRUE(cache.image(file, size)) << size.width() << "x" << size.height();
    EXPECT_TRUE(cache.image(other, QSize()));
  }
}

}  // namespace
