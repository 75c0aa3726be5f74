// The saved bytes re-encoded for the extension the user named, on a jigsaw the size a camera's photos make.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "jigsaw/service/jigsaw_file_encoding.h"
#include "python_run.h"
#include "utils/full_size_image_reads.h"

namespace {

using test_support::runPython3Snippet;

// 40 MP: above the 128 MB that Qt reads by default (about 33.5 MP).
TEST(JigsawFileEncodingTest, AFortyMegapixelPngSavedAsJpgIsReencodedWithItsPixels) {
  appAllowFullSizeImageReads();  // as the app's start-up does
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString png = folder.filePath(QStringLiteral("jigsaw.png"));
  const QString jpg = folder.filePath(QStringLiteral("out.jpg"));
  // A real photo scaled up, written quickly: the size is what matters here, not the compression.
  runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\n"
                                   "Image.open('/usr/lib/python3/dist-packages/skimage/data/astronaut.png')"
                                   ".convert('RGB').resize((7752, 5160)).save(sys.argv[1], compress_level=1)\n"),
                    {png});
  QFile in(png);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const std::expected<QByteArray, QString> encoded = jigsawBytesForPath(in.readAll(), QStringLiteral("png"), jpg);
  in.close();
  ASSERT_TRUE(encoded.has_value()) << encoded.error().toStdString();
  QFile out(jpg);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  ASSERT_EQ(out.write(*encoded), encoded->size());
  out.close();
  // The largest channel gap between the two files over a grid of points, as Pillow decodes them.
  const QString shown = runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image\n"
                     "a = Image.open(sys.argv[1]).convert('RGB')\nb = Image.open(sys.argv[2])\n"
                     "print(b.format, *b.size)\nb = b.convert('RGB')\n"
                     "pts = [(x, y) for x in range(100, 7700, 500) for y in range(100, 5100, 500)]\n"
                     "print(max(abs(p - q) for xy in pts for p, q in zip(a.getpixel(xy), b.getpixel(xy))))\n"),
      {png, jpg});
  const QStringList lines = shown.split('\n');
  EXPECT_EQ(lines.value(0), QStringLiteral("JPEG 7752 5160")) << shown.toStdString();
  EXPECT_LE(lines.value(1).toInt(), 12) << shown.toStdString();
}

struct PngCase {
  const char* name;
  bool withTransparentCorner;
  const char* pillowMode;  // the PNG's colour type as Pillow reads it
};

// A rendered jigsaw is premultiplied ARGB: opaque ones are saved as RGB, ones with any transparency keep their
// alpha, and both keep every pixel, as Qt and Pillow read the file back.
TEST(JigsawFileEncodingTest, PngKeepsThePixelsAndDropsAlphaOnlyWhenOpaque) {
  const QImage photo(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
  ASSERT_FALSE(photo.isNull());
  for (const PngCase& c : {PngCase{"opaque", false, "RGB"}, PngCase{"transparent corner", true, "RGBA"}}) {
    SCOPED_TRACE(c.name);
    QImage rendered = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (c.withTransparentCorner) {
      rendered.setPixel(0, 0, qRgba(0, 0, 0, 0));
      rendered.setPixel(1, 0, qPremultiply(qRgba(200, 100, 50, 128)));
    }
    const QImage expected = rendered.convertToFormat(QImage::Format_ARGB32);
    const QByteArray png = encodeJigsawPng(rendered);
    ASSERT_FALSE(png.isEmpty());
    const QImage read = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("jigsaw.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(png), png.size());
    file.close();
    const QString shown = runPython3Snippet(
        QStringLiteral("import sys\nfrom PIL import Image\nimport numpy\n"
                       "b = Image.open(sys.argv[1])\nprint(b.mode)\n"
                       "a = numpy.asarray(Image.open(sys.argv[2]).convert('RGBA'), dtype=int)\n"
                       "print(int(abs(numpy.asarray(b.convert('RGBA'), dtype=int) - a).max()))\n"),
        {path, QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png")});
    const QStringList lines = shown.split('\n');
    EXPECT_EQ(lines.value(0), QString::fromLatin1(c.pillowMode)) << shown.toStdString();
    // Against the source photo: identical except the two corner pixels made transparent.
    if (!c.withTransparentCorner) {
      EXPECT_EQ(lines.value(1), QStringLiteral("0")) << shown.toStdString();
    }
  }
}

}  // namespace
