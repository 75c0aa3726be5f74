// The saved bytes re-encoded for the extension the user named, on a jigsaw the size a camera's photos make.
#include <QFile>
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

}  // namespace
