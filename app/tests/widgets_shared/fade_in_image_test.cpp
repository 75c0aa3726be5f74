/*
 * Checks how a fade-in image picks its source, decodes it and shows either the picture or an error
 * view. The first tests decode directly from bytes or files, on the calling thread or off it, and
 * count decodes to show when a new source really costs one. The later ones put a DecodedImageCache
 * in between, fed by HeldDecodes, whose requests stay open until the test answers them by index.
 * That lets a test look at the widget while it waits, answer late or report a failure.
 */
#include <QBuffer>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>

#include <map>
#include <vector>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/fade_in_image_decode.h"
#include "page/component/common/fade_in_image_widget.h"

namespace {

QByteArray pngOf(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(FadeInImageSource, RebuildOnlyForRealChanges) {
  const auto bufferA = std::make_shared<const QByteArray>("a");
  const auto sameContentOtherBuffer = std::make_shared<const QByteArray>("a");
  const auto decodedA = std::make_shared<const QImage>(QImage(4, 4, QImage::Format_RGB32));
  // Has the same pixels as decodedA behind another pointer, so a rebuild here shows that decoded
  // images are compared by pointer, not by content.
  const auto decodedAgain = std::make_shared<const QImage>(*decodedA);
  const auto decoded = [](std::shared_ptr<const QImage> image) {
    return FadeInImageSource{.filePath = QStringLiteral("/p/a.jpg"), .decoded = std::move(image)};
  };
  struct Case {
    const char* what;
    FadeInImageSource previous;
    FadeInImageSource next;
    bool rebuild;
  };
  // Positional fields are the file path, the bytes, the cache width and the cache height, in that
  // order. Paths and sizes are compared by value but byte buffers by pointer, so equal bytes in
  // another buffer still mean a rebuild.
  const Case cases[] = {
      {"same path, new object", {QStringLiteral("/p/a.jpg")}, {QStringLiteral("/p/a.jpg")}, false},
      {"other path", {QStringLiteral("/p/a.jpg")}, {QStringLiteral("/p/b.jpg")}, true},
      {"file after bytes", {std::nullopt, bufferA}, {QStringLiteral("/p/a.jpg")}, true},
      {"new cache width", {QStringLiteral("/p/a.jpg")}, {QStringLiteral("/p/a.jpg"), nullptr, 200}, true},
      {"new cache height", {QStringLiteral("/p/a.jpg"), nullptr, 200}, {QStringLiteral("/p/a.jpg"), nullptr, 200, 100}, true},
      {"same buffer", {std::nullopt, bufferA}, {std::nullopt, bufferA}, false},
      {"equal bytes, other buffer", {std::nullopt, bufferA}, {std::nullopt, sameContentOtherBuffer}, true},
      {"same decoded image", decoded(decodedA), decoded(decodedA), false},
      {"other decoded image of the same file", decoded(decodedA), decoded(decodedAgain), true},
      {"decoded image after the file", {QStringLiteral("/p/a.jpg")}, decoded(decodedA), true},
  };
  for (const Case& c : cases) EXPECT_EQ(fadeInImageNeedsRebuild(c.previous, c.next), c.rebuild) << c.what;
}

TEST(FadeInImageWidget, DecodesAtTheCacheSizeAndKeepsTheImageAcrossEqualSources) {
  const auto bytes = std::make_shared<const QByteArray>(pngOf({400, 200}));
  auto created = FadeInImageWidget::create({std::nullopt, bytes, 100});
  ASSERT_TRUE(created.has_value());
  FadeInImageWidget& widget = **created;
  EXPECT_EQ(widget.image().size(), QSize(100, 50));  // the missing height follows the proportions
  EXPECT_EQ(widget.decodeCount(), 1);
  // The same buffer and width make an equal source, so the decoded image is kept and the count
  // stays at 1. Changing the fit affects drawing and needs no decode either.
  ASSERT_TRUE(widget.setSource({std::nullopt, bytes, 100}).has_value());
  widget.setFit(ImageFit::Contain);
  EXPECT_EQ(widget.decodeCount(), 1);
  // Now only the height is given, so the width follows: 400 × 200 at height 40 becomes 80 × 40.
  ASSERT_TRUE(widget.setSource({std::nullopt, bytes, std::nullopt, 40}).has_value());
  EXPECT_EQ(widget.decodeCount(), 2);
  EXPECT_EQ(widget.image().size(), QSize(80, 40));
}

TEST(FadeInImageWidget, MissingSourceIsRefusedAndBadFilesShowTheErrorView) {
  // A source with neither bytes nor file is the caller's mistake and comes back as an error with
  // no widget. A file that fails to decode, further down, still gives a widget, one that shows its
  // error view.
  const auto refused = FadeInImageWidget::create({});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), QStringLiteral("Either bytes or file must be provided"));

  QTemporaryDir dir;
  const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a jpeg");
  file.close();
  int errorViews = 0;
  auto created = FadeInImageWidget::create({broken}, ImageFit::Cover, [&] {
    ++errorViews;
    return std::make_unique<QLabel>(QStringLiteral("!"));
  });
  ASSERT_TRUE(created.has_value());
  EXPECT_TRUE((*created)->showsError());
  EXPECT_EQ(errorViews, 1);
  // The same refusal holds for a widget that already exists.
  EXPECT_FALSE((*created)->setSource({}).has_value());
}

TEST(FadeInImageWidget, AnImageDecodedOffTheUiThreadIsShownAsDecoded) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("photo.png"));
  QImage photo(400, 200, QImage::Format_RGB32);
  // A gradient gives neighbouring pixels different values, so a decode that scaled differently
  // would not compare equal. PNG keeps the pixels exactly.
  for (int x = 0; x < photo.width(); ++x)
    for (int y = 0; y < photo.height(); ++y) photo.setPixelColor(x, y, QColor(x % 256, y % 256, 0));
  ASSERT_TRUE(photo.save(path));
  const FadeInImageSource source{.filePath = path, .cacheWidth = 100, .cacheHeight = 50};

  QFuture<QImage> decoding = decodeFadeInImageOffThread(source);
  decoding.waitForFinished();
  // The count is checked first because result() needs a result to be there.
  ASSERT_EQ(decoding.resultCount(), 1);
  const QImage offThread = decoding.result();
  EXPECT_EQ(offThread, decodeFadeInImage(source)) << "the same pixels as a decode on this thread";

  auto created = FadeInImageWidget::create(
      {.filePath = path, .cacheWidth = 100, .cacheHeight = 50, .decoded = std::make_shared<const QImage>(offThread)});
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ((*created)->image(), offThread);
  EXPECT_FALSE((*created)->showsError());

  QFuture<QImage> missing = decodeFadeInImageOffThread({.filePath = dir.filePath(QStringLiteral("gone.png"))});
  missing.waitForFinished();
  ASSERT_EQ(missing.resultCount(), 1) << "a file that cannot be read still ends the decode";
  // Failure arrives as a null image and not as a future without a result, so whoever waits for the
  // decode always gets an answer to act on.
  EXPECT_TRUE(missing.result().isNull());
}

// Decodes held until the test answers them, with the path and size of each.
struct HeldDecodes {
  struct Held {
    QString path;
    QSize size;
    std::shared_ptr<QPromise<QImage>> promise;
  };
  std::vector<Held> held;

  // The returned function keeps a pointer to this object, so the object must outlive the cache
  // that calls it. The tests declare it before the cache, which destroys it after.
  DecodedImageCache::Decode decode() {
    return [this](const QString& path, QSize size) {
      // The promise is kept in `held` because a QPromise destroyed before it finishes cancels its
      // future.
      held.push_back({path, size, std::make_shared<QPromise<QImage>>()});
      held.back().promise->start();
      return held.back().promise->future();
    };
  }
  // A null image stands for a failed decode. An index that was never requested throws from at().
  void answer(std::size_t index, QImage image) {
    held.at(index).promise->addResult(image);
    held.at(index).promise->finish();
    // The test runs no event loop of its own, so queued deliveries are handled here and the widget
    // can be checked right after the answer.
    QCoreApplication::processEvents();
  }
};

QImage filled(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(FadeInImageWidget, APhotoFileDecodesThroughTheCacheAndFadesInOnItsAnswer) {
  HeldDecodes decodes;
  DecodedImageCache cache(decodes.decode());
  struct Case {
    FadeInImageSource source;
    QSize asked;
  };
  // A side that is not given is asked for as 0, which leaves it to the proportions. With neither
  // side given the size is QSize(), which is -1 × -1 and not 0 × 0.
  const Case cases[] = {{{.filePath = QStringLiteral("/w.jpg"), .cacheWidth = 500}, QSize(500, 0)},
                        {{.filePath = QStringLiteral("/h.jpg"), .cacheHeight = 90}, QSize(0, 90)},
                        {{.filePath = QStringLiteral("/n.jpg")}, QSize()}};
  for (const Case& c : cases) {
    // Taken before the widget is made, since creating it adds the request that will sit at this
    // index.
    const std::size_t index = decodes.held.size();
    auto created = FadeInImageWidget::create(c.source, ImageFit::Cover, {}, &cache);
    ASSERT_TRUE(created.has_value());
    FadeInImageWidget& widget = **created;
    ASSERT_EQ(decodes.held.size(), index + 1) << c.source.filePath->toStdString();
    EXPECT_EQ(decodes.held[index].size, c.asked) << "the cache's key for the decode size";
    EXPECT_TRUE(widget.awaitsDecode());
    EXPECT_TRUE(widget.image().isNull()) << "nothing decoded on the UI thread";
    // The answer's size differs from every size asked for, so the 50 × 40 found below can only
    // come from the cache's answer.
    decodes.answer(index, filled({50, 40}, Qt::blue));
    EXPECT_FALSE(widget.awaitsDecode());
    EXPECT_EQ(widget.image().size(), QSize(50, 40));
    EXPECT_FALSE(widget.showsError());
    EXPECT_EQ(widget.opacity(), 0.0) << "and it fades in from nothing";
  }

  // The widget that first asked for this photo is gone by now, so the picture comes from the cache
  // itself. The path and the width both match the earlier request.
  auto again = FadeInImageWidget::create({.filePath = QStringLiteral("/w.jpg"), .cacheWidth = 500}, ImageFit::Cover, {},
                                         &cache);
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE((*again)->awaitsDecode()) << "a photo the cache holds is shown at once";
  EXPECT_EQ((*again)->image().size(), QSize(50, 40));
  // Still the three requests from the loop: the repeat added none.
  EXPECT_EQ(decodes.held.size(), 3u);
}

TEST(FadeInImageWidget, ThroughTheCacheALateAnswerForAnOldFileIsNotShownAndAFailureShowsTheErrorView) {
  HeldDecodes decodes;
  DecodedImageCache cache(decodes.decode());
  int errorViews = 0;
  auto created = FadeInImageWidget::create({.filePath = QStringLiteral("/old.jpg"), .cacheWidth = 300}, ImageFit::Cover,
                                           [&] {
                                             ++errorViews;
                                             return std::make_unique<QLabel>(QStringLiteral("!"));
                                           },
                                           &cache);
  ASSERT_TRUE(created.has_value());
  FadeInImageWidget& widget = **created;
  // The first request is still open when the source changes, so two are now held: index 0 for the
  // old file and index 1 for the new one.
  ASSERT_TRUE(widget.setSource({.filePath = QStringLiteral("/new.jpg"), .cacheWidth = 300}).has_value());
  ASSERT_EQ(decodes.held.size(), 2u);
  decodes.answer(0, filled({30, 30}, Qt::red));
  EXPECT_TRUE(widget.awaitsDecode()) << "the old file's answer is not the new file's picture";
  EXPECT_TRUE(widget.image().isNull());
  // The null image ends the wait and builds the error view, once. The old file's answer before it
  // built none.
  decodes.answer(1, QImage());
  EXPECT_FALSE(widget.awaitsDecode());
  EXPECT_TRUE(widget.showsError());
  EXPECT_EQ(errorViews, 1);

  // The cache remembers the failure under the same path and width, so the count of requests stays
  // at 2.
  auto failedAgain = FadeInImageWidget::create({.filePath = QStringLiteral("/new.jpg"), .cacheWidth = 300},
                                               ImageFit::Cover, {}, &cache);
  ASSERT_TRUE(failedAgain.has_value());
  EXPECT_TRUE((*failedAgain)->showsError()) << "a failed file shows its error view at once, without a new decode";
  EXPECT_EQ(decodes.held.size(), 2u);
}

TEST(FadeInImageWidget, BytesAndDecodedImagesDoNotGoThroughTheCache) {
  HeldDecodes decodes;
  DecodedImageCache cache(decodes.decode());
  const auto bytes = std::make_shared<const QByteArray>(pngOf({400, 200}));
  // Path and bytes are both set, and the bytes win: the picture is 100 × 50, scaled from the 400 ×
  // 200 PNG, although /x.png is never read.
  auto fromBytes = FadeInImageWidget::create({.filePath = QStringLiteral("/x.png"), .bytes = bytes, .cacheWidth = 100},
                                             ImageFit::Cover, {}, &cache);
  ASSERT_TRUE(fromBytes.has_value());
  EXPECT_EQ((*fromBytes)->image().size(), QSize(100, 50));
  auto decoded = FadeInImageWidget::create(
      {.filePath = QStringLiteral("/x.png"), .decoded = std::make_shared<const QImage>(filled({7, 7}, Qt::green))},
      ImageFit::Cover, {}, &cache);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ((*decoded)->image().size(), QSize(7, 7));
  // The cache was handed to both widgets, yet neither asked it for anything.
  EXPECT_TRUE(decodes.held.empty());
}

}  // namespace
