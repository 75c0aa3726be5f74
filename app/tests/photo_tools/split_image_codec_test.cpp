// The image split's codec: the JPEG segment scan and the stripping of APP segments on hand-made byte
// strings, and photos written by Pillow decoded upright and cut into pieces that Pillow reads back as
// baseline 4:4:4 JFIF 1.1 JPEGs carrying the EXIF without orientation and no ICC profile.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "photo_tools/service/split_image_codec.h"
#include "photo_tools/service/split_jpeg_segments.h"
#include "python_run.h"

namespace {

using test_support::runPython3Snippet;

// Checks the codec at two levels. Small byte strings built from segment() cover the walk over JPEG
// markers, where the payloads need no real image data because only markers and lengths are read.
// Photos written by Pillow then go through decoding, cutting and encoding, and Pillow reads the
// piece back, so the result is judged by a second implementation. The byte constants build on one
// another and have to stay in their order of definition.
QByteArray segment(uint8_t code, const QByteArray& payload) {
  QByteArray bytes;
  bytes.append(char(0xFF)).append(char(code));
  // The length field counts its own two bytes but not the marker, high byte first: the payload
  // "scan" has 4 bytes and gives 00 06. A payload may have 65533 bytes at most.
  const int length = int(payload.size()) + 2;
  bytes.append(char(length >> 8)).append(char(length & 0xFF));
  return bytes + payload;
}

const QByteArray kSoi("\xFF\xD8", 2);
// The image data and the end marker follow the segment, so a strip that lost anything after the
// scan header would show in the comparison.
const QByteArray kScan = segment(0xDA, "scan") + QByteArray("\x01\x02\xFF\xD9", 4);
// The explicit size of 12 is needed because of the two zero bytes, at which a plain C string would
// end.
const QByteArray kApp1 = segment(0xE1, QByteArray("Exif\0\0broken", 12));
const QByteArray kApp2 = segment(0xE2, "ICC_PROFILE");
const QByteArray kDqt = segment(0xDB, "tables");

struct SegmentCase {
  const char* name;
  QByteArray bytes;
  // Offset of the 0xFF that begins the scan marker, or empty when the walk can't get there.
  std::optional<qsizetype> sos;
  std::optional<QByteArray> withoutExifLike;
};

class SplitSegmentTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(SplitSegmentTest, FindsTheScanAndDropsTheAppSegmentsBeforeIt) {
  const SegmentCase& c = GetParam();
  EXPECT_EQ(splitJpegFirstSosIndex(c.bytes), c.sos);
  EXPECT_EQ(splitJpegBytesWithoutExifLikeSegments(c.bytes), c.withoutExifLike);
}

const QByteArray kFull = kSoi + kApp1 + kApp2 + kDqt + kScan;

// In the first case the scan starts at 2 + 16 + 15 + 10 = 43. A restart marker has no length
// field, so the walk steps over its two bytes; stripping keeps it but drops the stray zero before
// it. An end marker ahead of the scan, a length below 2 and a length beyond the data each end the
// walk without a result. The last case shows a difference: the scan is found without a leading FF
// D8, at 4 + 16 = 20, while stripping insists on that start.
INSTANTIATE_TEST_SUITE_P(
    Segments, SplitSegmentTest,
    testing::Values(
        SegmentCase{"app1_and_app2", kFull, kSoi.size() + kApp1.size() + kApp2.size() + kDqt.size(), kSoi + kDqt + kScan},
        SegmentCase{"restart_and_fill_bytes", kSoi + QByteArray("\x00\xFF\xD3", 3) + kApp1 + kScan, kSoi.size() + 3 + kApp1.size(),
                    kSoi + QByteArray("\xFF\xD3", 2) + kScan},
        SegmentCase{"too_short", QByteArray("\xFF\xD8\xFF", 3), std::nullopt, std::nullopt},
        SegmentCase{"end_before_scan", kSoi + kApp1 + QByteArray("\xFF\xD9", 2) + kScan, std::nullopt, std::nullopt},
        SegmentCase{"length_below_two", kSoi + QByteArray("\xFF\xE1\x00\x01", 4) + kScan, std::nullopt, std::nullopt},
        SegmentCase{"length_past_the_end", kSoi + QByteArray("\xFF\xE1\x7F\xFF", 4), std::nullopt, std::nullopt},
        SegmentCase{"not_a_jpeg", QByteArray("\x89PNG") + kApp1 + kScan, 4 + kApp1.size(), std::nullopt}),
    [](const testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST(SplitSegmentTest, KeepsTheFirstResultWhenOnlyTheSecondRemovalFails) {
  // A stray 0xFF 0xD8 inside the header makes no difference; the APP2 pass sees the same file as the APP1 one.
  EXPECT_EQ(splitJpegStripAppSegmentsBeforeSos(kFull, 0xE2), kSoi + kApp1 + kDqt + kScan);
  // The second FF D8 is not copied to the output, unlike the restart marker in the cases above.
  EXPECT_EQ(splitJpegStripAppSegmentsBeforeSos(kSoi + kSoi + kDqt + kScan, 0xE1), kSoi + kDqt + kScan);
}

TEST(SplitSegmentTest, FindsTheExifPayloadAmongTheAppSegments) {
  // XMP uses the same marker code as EXIF, so the payload has to be told by its leading "Exif" and
  // two zero bytes, which are not part of what is returned.
  const QByteArray xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/");
  EXPECT_EQ(splitJpegExifPayload(kSoi + xmp + kApp2 + kApp1 + kScan), QByteArray("broken"));
  EXPECT_EQ(splitJpegExifPayload(kSoi + xmp + kDqt + kScan), std::nullopt);
  EXPECT_EQ(splitJpegExifPayload(kSoi + kDqt + kScan + kApp1), std::nullopt) << "only before the first scan";
}

TEST(SplitPathTest, JpegByLowerCasedExtension) {
  EXPECT_TRUE(splitIsJpegPath(QStringLiteral("/a/IMG_0001.JPG")));
  EXPECT_TRUE(splitIsJpegPath(QStringLiteral("/a/b.Jpeg")));
  EXPECT_FALSE(splitIsJpegPath(QStringLiteral("/a/b.png")));
  // A file merely called jpg has no extension.
  EXPECT_FALSE(splitIsJpegPath(QStringLiteral("/a/jpg")));
}

class SplitCodecTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  QByteArray readAll(const QString& path) {
    QFile file(path);
    // An ASSERT can't be used in a function that returns a value; after a failure here the test
    // goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  QTemporaryDir folder;
};

TEST_F(SplitCodecTest, OrientedJpegSplitsUprightAndPiecesKeepTheOtherExif) {
  const QString source = folder.filePath(QStringLiteral("IMG_0001.JPG"));
  runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\n"
                                   "im=Image.new('RGB',(80,60),(200,40,40))\n"
                                   "for x in range(40): im.putpixel((x,0),(0,0,255))\n"
                                   "ex=Image.Exif(); ex[274]=6; ex[271]='Cam'\n"
                                   "im.save(sys.argv[1],'JPEG',quality=95,exif=ex.tobytes(),"
                                   "icc_profile=b'\\0'*128)"),
                    {source});
  const std::optional<PtSplitRaster> raster = splitDecodeRaster(readAll(source), source);
  ASSERT_TRUE(raster.has_value());
  EXPECT_EQ(raster->image.size(), QSize(60, 80)) << "orientation 6 turns the stored frame upright";
  EXPECT_FALSE(raster->exifWithoutOrientation.isEmpty());
  // The piece takes columns 30 to 59, so the right edge of the upright photo becomes column 29.
  // The 40 blue pixels run down it from the top, which makes (29,0) blue and (29,79) not.
  const std::expected<QByteArray, QString> piece = splitEncodeJpeg(raster->image.copy(30, 0, 30, 80), raster->exifWithoutOrientation);
  ASSERT_TRUE(piece.has_value()) << piece.error().toStdString();
  EXPECT_TRUE(piece->contains(QByteArray("\xFF\xC0", 2))) << "baseline frame";
  // Within the scan data an 0xFF is followed by a zero or a restart code, so compressed pixels
  // can't produce this pair by chance.
  EXPECT_FALSE(piece->contains(QByteArray("\xFF\xE2", 2))) << "no ICC segment";
  const QString out = folder.filePath(QStringLiteral("IMG_0001_split_001.jpg"));
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(*piece);
  // Closing flushes the bytes to disk before the Python process opens the file.
  file.close();
  const QString seen = runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image, JpegImagePlugin\n"
                     "blue=lambda p: p[2]>p[0]\n"
                     "im=Image.open(sys.argv[1]); ex=im.getexif()\n"
                     "print(im.format, im.size, JpegImagePlugin.get_sampling(im), im.info.get('progressive',0),"
                     " im.info.get('jfif_version'), im.info.get('jfif_density'),"
                     " im.info.get('jfif_unit'), ex.get(274), ex.get(271), 'icc_profile' in im.info,"
                     " blue(im.getpixel((29,0))), blue(im.getpixel((29,79))))"),
      {out});
  // Sampling 0 is 4:4:4; the stored top row (blue on its left half) lies along the right edge once upright.
  EXPECT_EQ(seen, QStringLiteral("JPEG (30, 80) 0 0 (1, 1) (1, 1) 0 None Cam False True False")) << seen.toStdString();
}

TEST_F(SplitCodecTest, PngDecodesAndUnreadableBytesGiveNothing) {
  const QString png = folder.filePath(QStringLiteral("a.png"));
  ASSERT_TRUE(QImage(7, 5, QImage::Format_RGB32).save(png));
  const std::optional<PtSplitRaster> raster = splitDecodeRaster(readAll(png), png);
  ASSERT_TRUE(raster.has_value());
  EXPECT_EQ(raster->image.size(), QSize(7, 5));
  EXPECT_TRUE(raster->exifWithoutOrientation.isEmpty());
  // The extension is only a hint: PNG bytes under a JPEG name still decode.
  EXPECT_TRUE(splitDecodeRaster(readAll(png), QStringLiteral("/misnamed.jpg")).has_value()) << "content decides last";
  EXPECT_FALSE(splitDecodeRaster(QByteArray("not an image at all"), QStringLiteral("/x.jpg")).has_value());
}

}  // namespace
