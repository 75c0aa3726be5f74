#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include "page/component/common/cloud_thumbnail_image.h"
#include "support/entity_svg_texts.h"
#include "support/manual_clock.h"
#include "utils/cloud_image_disk_cache.h"
#include "widgets/widget_fixture.h"

namespace {

// The image host is stood in for by a local file: the network layer serves file URLs and ignores the
// thumbnail instruction in the query, so the test sees the download and the cache without a server.
class CloudThumbnailTest : public WidgetFixture {
 protected:
  QString imageUrl() {
    const QString path = QDir(images.path()).filePath(QStringLiteral("avatar-64x32-a.png"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path));
    return QUrl::fromLocalFile(path).toString();
  }

  QTemporaryDir images;
  QTemporaryDir cacheFolder;
  QNetworkAccessManager network;
  CloudImageDiskCache cache{cacheFolder.path(), std::make_shared<ManualClock>()};
};

TEST_F(CloudThumbnailTest, DownloadsOnceThenServesFromTheCache) {
  const QString url = imageUrl();
  CloudThumbnailOptions options;
  options.thumbnailWidth = 50;
  options.width = 24;
  options.height = 24;
  CloudThumbnailImage first(url, options, network, cache, window.get());
  EXPECT_EQ(first.thumbnailUrl(), url + QStringLiteral("?imageMogr2/auto-orient/thumbnail/50x/q/80"));
  EXPECT_EQ(first.size(), QSize(24, 24));
  QSignalSpy loaded(&first, &CloudThumbnailImage::loaded);
  ASSERT_TRUE(loaded.wait());  // waits for the download, not for time
  EXPECT_TRUE(first.hasImage());
  EXPECT_EQ(cache.size(), 1);

  QFile::remove(QUrl(url).toLocalFile());  // only the cache can serve it now
  CloudThumbnailImage second(url, options, network, cache, window.get());
  EXPECT_TRUE(second.hasImage());
}

TEST_F(CloudThumbnailTest, AFailedDownloadLeavesTheBoxEmpty) {
  CloudThumbnailOptions options;
  options.thumbnailWidth = 50;
  const QString missing = QUrl::fromLocalFile(QDir(images.path()).filePath(QStringLiteral("none-1x1-a.png"))).toString();
  CloudThumbnailImage view(missing, options, network, cache, window.get());
  QSignalSpy finished(&network, &QNetworkAccessManager::finished);
  ASSERT_TRUE(finished.wait());
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.hasImage());
  EXPECT_EQ(cache.size(), 0);
}

// The image host answers with SVG text in place of a picture, declaring entities: it is not drawn, so none
// of them is expanded or read.
TEST_F(CloudThumbnailTest, AnSvgAnswerIsNotDrawn) {
  const test_support::EntitySvgTexts texts;
  for (qsizetype i = 0; i < texts.cases().size(); ++i) {
    SCOPED_TRACE(texts.cases()[i].name.toStdString());
    const QString path = QDir(images.path()).filePath(QStringLiteral("art-%1.png").arg(i));
    QFile art(path);
    ASSERT_TRUE(art.open(QIODevice::WriteOnly));
    art.write(texts.cases()[i].text.toUtf8());
    art.close();
    CloudThumbnailOptions options;
    options.thumbnailWidth = 50;
    CloudThumbnailImage view(QUrl::fromLocalFile(path).toString(), options, network, cache, window.get());
    QSignalSpy finished(&network, &QNetworkAccessManager::finished);
    ASSERT_TRUE(finished.wait());
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.hasImage());
    EXPECT_FALSE(view.sizeHint().isValid()) << "no size taken from the text";
  }
}

}  // namespace
