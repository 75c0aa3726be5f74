// Installing a chosen PNG as a watermark folder's image: the size limit at its exact edge, files that do
// not decode as a PNG, a replaced image, and a failed write that keeps the old image.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "pick_photo/service/pp_watermark_image_install.h"

namespace {

// The chosen files lie in the root of a temporary directory and the image goes to wm/project_1
// below it, which does not exist until an install or a test makes it.
class PpWatermarkImageInstallTest : public ::testing::Test {
 protected:
  // A valid PNG padded (with a trailing chunk-free tail the decoder ignores) to exactly `size` bytes.
  QString pngOfSize(const QString& name, qint64 size, QColor fill = Qt::red) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(fill);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    EXPECT_LE(bytes.size(), size);
    // Zero bytes fill the gap up to `size`: an image encoded to 100 bytes would get 204700 more
    // for the 204800 case.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return write(name, bytes);
  }
  QString write(const QString& name, const QByteArray& bytes) const {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // `file` closes as it leaves the scope, so the bytes are on disk before the caller opens the
    // path.
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing image fails the comparisons with a
    // real one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString folder() const { return dir.filePath(QStringLiteral("wm/project_1")); }
  QString target() const { return folder() + QStringLiteral("/wm_custom.png"); }

  QTemporaryDir dir;
};

TEST_F(PpWatermarkImageInstallTest, ChosenFilesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::function<QString()> file;
    const char* message;  // empty: installed
  };
  const std::vector<Case> cases{
      {"exactly 204800 bytes", [this] { return pngOfSize(QStringLiteral("edge.png"), 204800); }, ""},
      {"204801 bytes", [this] { return pngOfSize(QStringLiteral("over.png"), 204801); }, "PNG 大小不能超过 200KB"},
      {"a JPEG named .png",
       [this] {
         QByteArray bytes;
         QBuffer buffer(&bytes);
         buffer.open(QIODevice::WriteOnly);
         QImage(8, 8, QImage::Format_RGB32).save(&buffer, "JPG");
         return write(QStringLiteral("photo.png"), bytes);
       },
       "PNG 图片无法读取"},
      {"text named .png", [this] { return write(QStringLiteral("notes.png"), "not an image"); }, "PNG 图片无法读取"},
      {"a missing file", [this] { return dir.filePath(QStringLiteral("gone.png")); }, "PNG 图片无法读取"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case installs an image; without this removal the folder would still exist and the
    // refused cases could not show that they wrote nothing.
    QDir(folder()).removeRecursively();
    // The case's file is made here, inside its trace, not when the table is built.
    const std::expected<QString, QString> installed = ppInstallWatermarkPng(c.file(), folder());
    if (QString::fromUtf8(c.message).isEmpty()) {
      ASSERT_TRUE(installed.has_value()) << installed.error().toStdString();
      EXPECT_EQ(*installed, target());
      EXPECT_EQ(read(target()).size(), 204800);
    } else {
      ASSERT_FALSE(installed.has_value());
      EXPECT_EQ(installed.error(), QString::fromUtf8(c.message));
      EXPECT_FALSE(QDir(folder()).exists()) << "nothing written";
    }
  }
}

TEST_F(PpWatermarkImageInstallTest, ASecondImageReplacesTheFirstInPlaceAndARefusedOneKeepsIt) {
  // The two images differ in both length and colour, so neither check below can pass with the
  // first one still in place.
  const QString first = pngOfSize(QStringLiteral("a.png"), 1000, Qt::red);
  const QString second = pngOfSize(QStringLiteral("b.png"), 1200, Qt::blue);
  ASSERT_TRUE(ppInstallWatermarkPng(first, folder()).has_value());
  ASSERT_TRUE(ppInstallWatermarkPng(second, folder()).has_value());
  EXPECT_EQ(read(target()), read(second));
  EXPECT_EQ(QImage(target()).pixelColor(0, 0), QColor(Qt::blue));

  // The eight signature bytes of a PNG are followed by plain text: the file begins like a PNG but
  // has no chunks to decode.
  const QString broken = write(QStringLiteral("broken.png"), "\x89PNG\r\n\x1a\n truncated");
  EXPECT_FALSE(ppInstallWatermarkPng(broken, folder()).has_value());
  EXPECT_EQ(read(target()), read(second)) << "the old image stays";
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("wm_custom.png")}) << "no leftovers";
}

TEST_F(PpWatermarkImageInstallTest, AFailedWriteReportsItAndLeavesNoPartialImage) {
  const QString chosen = pngOfSize(QStringLiteral("a.png"), 1000);
  ASSERT_TRUE(QDir().mkpath(target()));  // a folder where the image would go: the rename cannot land
  const std::expected<QString, QString> installed = ppInstallWatermarkPng(chosen, folder());
  ASSERT_FALSE(installed.has_value());
  EXPECT_TRUE(installed.error().startsWith(QStringLiteral("水印图片保存失败"))) << installed.error().toStdString();
  // QDir::Files leaves out the directory standing at the image's path, so an empty list means that
  // no temporary file remained.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{}) << "no temporary file left behind";

  // A plain file stands where the parent folder would be, so the folder below it cannot be made
  // and the install fails before it has a place to write.
  const QString blocked = dir.filePath(QStringLiteral("file_not_folder"));
  write(QStringLiteral("file_not_folder"), "x");
  EXPECT_FALSE(ppInstallWatermarkPng(chosen, blocked + QStringLiteral("/wm")).has_value());
}

}  // namespace
