#include <QBuffer>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
  ASSERT_TRUE(widget.setSource({std::nullopt, bytes, 100}).has_value());
  widget.setFit(ImageFit::Contain);
  EXPECT_EQ(widget.decodeCount(), 1);
  ASSERT_TRUE(widget.setSource({std::nullopt, bytes, std::nullopt, 40}).has_value());
  EXPECT_EQ(widget.decodeCount(), 2);
  EXPECT_EQ(widget.image().size(), QSize(80, 40));
}

TEST(FadeInImageWidget, MissingSourceIsRefusedAndBadFilesShowTheErrorView) {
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
  EXPECT_FALSE((*created)->setSource({}).has_value());
}

TEST(FadeInImageWidget, AnImageDecodedOffTheUiThreadIsShownAsDecoded) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("photo.png"));
  QImage photo(400, 200, QImage::Format_RGB32);
  for (int x = 0; x < photo.width(); ++x)
    for (int y = 0; y < photo.height(); ++y) photo.setPixelColor(x, y, QColor(x % 256, y % 256, 0));
  ASSERT_TRUE(photo.save(path));
  const FadeInImageSource source{.filePath = path, .cacheWidth = 100, .cacheHeight = 50};

  QFuture<QImage> decoding = decodeFadeInImageOffThread(source);
  decoding.waitForFinished();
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
  EXPECT_TRUE(missing.result().isNull());
}

}  // namespace
