// The EXIF viewer's data: descriptions by key, lenses and dates, values cut with their length, and the tags Exiv2
// reads from a JPEG that Pillow wrote (tools/fixtures/make_exif_jpeg.py), from a PNG without EXIF and from a broken file.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include "photo_tools/data/exif_measure_text.h"
#include "photo_tools/data/exif_tag_zh.h"
#include "photo_tools/data/exif_value_zh.h"
#include "photo_tools/service/pt_exif_reader.h"
#include "python_run.h"
#include "vexilo_test_paths.h"

namespace test_support {
namespace {

// One key as the viewer shows it, a group, a space and a tag, with the text expected for it. Both
// are plain UTF-8 literals, decoded when a case runs.
struct DescriptionCase {
  const char* key;
  const char* description;
};

class ExifDescriptionTest : public testing::TestWithParam<DescriptionCase> {};

// fromUtf8 matters on the expected side: read as Latin-1, each Chinese character would fall apart
// into several and no case could match.
TEST_P(ExifDescriptionTest, DescribesTheKey) {
  EXPECT_EQ(zhExifTagDescription(QString::fromUtf8(GetParam().key)), QString::fromUtf8(GetParam().description));
}

// The em dash means that no description was found. The two thumbnail keys are known whole, without
// a group; elsewhere a key needs both a group and a tag, so "Make", " Make", "Image " and "" give
// the dash. An unlisted tag such as LensType gets the vendor text with its name under MakerNote,
// but the dash under EXIF, while WhiteBalance has its usual text under MakerNote too.
INSTANTIATE_TEST_SUITE_P(Keys, ExifDescriptionTest,
                         testing::Values(DescriptionCase{"JPEGThumbnail", "JPEG 缩略图数据"},
                                         DescriptionCase{"TIFFThumbnail", "TIFF 缩略图数据"},
                                         DescriptionCase{"Image Make", "厂商/品牌"},
                                         DescriptionCase{"Image ResolutionUnit", "分辨率单位"},
                                         DescriptionCase{"Thumbnail Orientation", "方向（旋转）"},
                                         DescriptionCase{"EXIF ExposureTime", "曝光时间"},
                                         DescriptionCase{"GPS GPSLatitudeRef", "纬度参考（南/北）"},
                                         DescriptionCase{"EXIF IPTC/NAA", "IPTC/NAA 元数据"},
                                         DescriptionCase{"MakerNote WhiteBalance", "白平衡"},
                                         DescriptionCase{"MakerNote LensType", "厂商备注：LensType"},
                                         DescriptionCase{"EXIF LensType", "—"},
                                         DescriptionCase{"Make", "—"},
                                         DescriptionCase{" Make", "—"},
                                         DescriptionCase{"Image ", "—"},
                                         DescriptionCase{"", "—"}));

// Ten tags are looked up under the group Image, GPS and interoperability tags among them, so the
// description must depend on the tag name and not on whether that group really holds the tag.
TEST(ExifDescriptionTable, GivesEveryTagOfTheTableAText) {
  for (const char* tag : {"InteroperabilityIndex", "GPSDifferential", "NumberofInks", "XPSubject", "SerialNumber",
                          "OffsetSchema", "CVAPattern", "PrintIM", "ExifOffset", "GPSInfo"})
    EXPECT_NE(zhExifTagDescription(QStringLiteral("Image ") + QString::fromLatin1(tag)), QStringLiteral("—")) << tag;
}

TEST(ExifMeasures, ALensReadsAsItsFocalAndApertureRange) {
  // The four fractions are shortest focal length, longest focal length, then the aperture at each
  // of these ends. Equal ends merge into one number: 550/10 twice reads "55 mm". The fraction 0/0
  // stands for unknown and drops its part, so 175/10 and 50/1 with unknown apertures read "17.5-50
  // mm", and four unknowns give no text at all.
  const struct {
    std::array<PtExifRational, 4> specification;
    std::optional<QString> text;
  } cases[] = {
      {{{{550, 10}, {550, 10}, {18, 10}, {18, 10}}}, QStringLiteral("55 mm f/1.8")},
      {{{{18, 1}, {55, 1}, {35, 10}, {56, 10}}}, QStringLiteral("18-55 mm f/3.5-5.6")},
      {{{{24, 1}, {70, 1}, {28, 10}, {28, 10}}}, QStringLiteral("24-70 mm f/2.8")},
      {{{{175, 10}, {50, 1}, {0, 0}, {0, 0}}}, QStringLiteral("17.5-50 mm")},
      {{{{0, 0}, {0, 0}, {14, 10}, {0, 0}}}, QStringLiteral("f/1.4")},
      {{{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ptExifLensText(c.specification), c.text) << c.text.value_or("none").toStdString();
}

// The colons turn into dashes in a leading date alone; the colons of the time, a fraction and a
// zone offset pass through. "2024:05:011" has a digit too many after the day, so it is no date and
// stays as written.
TEST(ExifMeasures, DatesReadWithDashesAndOtherTextsStayAsTheyAre) {
  const struct {
    const char* written;
    const char* shown;
  } cases[] = {
      {"2024:05:01 12:00:00", "2024-05-01 12:00:00"},
      {"2026:05:01", "2026-05-01"},
      {"2024:05:01 12:00:00.25+08:00", "2024-05-01 12:00:00.25+08:00"},
      {"12:00:00", "12:00:00"},
      {"2024:05:011", "2024:05:011"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ptExifDateText(QString::fromLatin1(c.written)), QString::fromLatin1(c.shown)) << c.written;
}

// The limit applies to the kept part, not to the result: 1201 characters give the first 1200 plus
// the note, which names the length before the cut. A text of exactly the limit comes back
// untouched.
TEST(ExifValueCut, CutsOnlyBeyondTheLimitAndNamesTheLength) {
  const QString exact(1200, QLatin1Char('a'));
  EXPECT_EQ(ptTruncateExifValue(exact), exact);
  const QString over(1201, QLatin1Char('b'));
  EXPECT_EQ(ptTruncateExifValue(over), QString(1200, QLatin1Char('b')) + QStringLiteral("…（共 1201 字符）"));
  const QString huge(150000, QLatin1Char('c'));
  // The second argument replaces the default limit of 1200; 100000 is the one the clipboard text
  // is held to.
  EXPECT_EQ(ptTruncateExifValue(huge, 100000), QString(100000, QLatin1Char('c')) + QStringLiteral("…（共 150000 字符）"));
  EXPECT_EQ(ptTruncateExifValue(QString(100000, QLatin1Char('d')), 100000), QString(100000, QLatin1Char('d')));
}

// Keys are built from these two mappings, so a change here renames the keys that the descriptions
// and the dialog's rows are found by. Vendor groups such as Canon and Nikon3 fold into the one
// name MakerNote.
TEST(ExifNames, MapsReaderGroupsAndTagNamesToTheViewersNames) {
  const std::pair<const char*, const char*> directories[] = {
      {"Image", "Image"}, {"Photo", "EXIF"}, {"GPSInfo", "GPS"},        {"Iop", "Interoperability"},
      {"Thumbnail", "Thumbnail"}, {"Canon", "MakerNote"}, {"Nikon3", "MakerNote"}};
  for (const auto& [group, name] : directories) EXPECT_EQ(ptExifDirectoryName(group), name) << group;
  // Names without an entry pass through, as Make does. PixelXDimension becoming ExifImageWidth is
  // why the reader test below looks for "EXIF ExifImageWidth".
  const std::pair<const char*, const char*> tags[] = {{"PixelXDimension", "ExifImageWidth"},
                                                      {"ExifTag", "ExifOffset"},
                                                      {"GPSTag", "GPSInfo"},
                                                      {"InteroperabilityTag", "InteroperabilityOffset"},
                                                      {"FlashpixVersion", "FlashPixVersion"},
                                                      {"Make", "Make"}};
  for (const auto& [tag, name] : tags) EXPECT_EQ(ptExifTagName(tag), name) << tag;
}

// The flash value read bit by bit: bit 0 fired, bits 1-2 the return light, bits 3-4 the mode, bit 5 no flash
// function, bit 6 red-eye reduction.
TEST(ExifValues, FlashDecodedFromItsBits) {
  // The parts are joined in the order mode, fired, return light, red-eye. 0x5F is binary 1011111:
  // bit 0 is set (fired), bits 1-2 hold 3 (return light detected), bits 3-4 hold 3 (automatic) and
  // bit 6 is set (red-eye reduction). 0x18 has the same mode with bit 0 clear, so it reads
  // automatic, not fired.
  const std::pair<int64_t, QString> flashes[] = {
      {0x00, QStringLiteral("未闪光")},
      {0x01, QStringLiteral("已闪光")},
      {0x05, QStringLiteral("已闪光，未检测到回闪")},
      {0x07, QStringLiteral("已闪光，检测到回闪")},
      {0x09, QStringLiteral("强制闪光，已闪光")},
      {0x10, QStringLiteral("强制关闭，未闪光")},
      {0x18, QStringLiteral("自动，未闪光")},
      {0x19, QStringLiteral("自动，已闪光")},
      {0x20, QStringLiteral("无闪光功能")},
      {0x41, QStringLiteral("已闪光，防红眼")},
      {0x5F, QStringLiteral("自动，已闪光，检测到回闪，防红眼")},
  };
  for (const auto& [flash, text] : flashes) {
    EXPECT_EQ(zhExifFlashText(flash).toStdString(), text.toStdString()) << flash;
    // The general lookup by tag must lead to the same bit decoding, since a flash value is a
    // combination of bits and not a single listed code.
    EXPECT_EQ(zhExifChoiceText(QStringLiteral("Flash"), flash), text) << flash;
  }
}

// Choices in Chinese by tag and code; codes a tag does not define and tags that are measures give nothing.
TEST(ExifValues, ChoicesAndReferencesInChinese) {
  // Orientation codes end at 8, so 9 has no text. MeteringMode 255 and ColorSpace 65535 lie far
  // from the small codes of their tags, so a lookup by position in a dense list would not reach
  // them.
  const struct {
    const char* tag;
    int64_t code;
    std::optional<QString> text;
  } choices[] = {
      {"Orientation", 1, QStringLiteral("正常")},
      {"Orientation", 3, QStringLiteral("旋转 180°")},
      {"Orientation", 6, QStringLiteral("顺时针旋转 90°")},
      {"Orientation", 9, std::nullopt},
      {"SceneCaptureType", 3, QStringLiteral("夜景")},
      {"Contrast", 0, QStringLiteral("标准")},
      {"Sharpness", 2, QStringLiteral("锐利")},
      {"ExposureProgram", 2, QStringLiteral("程序自动")},
      {"MeteringMode", 255, QStringLiteral("其他")},
      {"ResolutionUnit", 3, QStringLiteral("厘米")},
      {"ColorSpace", 65535, QStringLiteral("未校准")},
      {"GPSAltitudeRef", 1, QStringLiteral("海平面以下")},
      {"ISOSpeedRatings", 100, std::nullopt},
      {"ImageWidth", 1, std::nullopt},
  };
  for (const auto& c : choices) EXPECT_EQ(zhExifChoiceText(QString::fromLatin1(c.tag), c.code), c.text) << c.tag;
  // A letter has a meaning only together with its tag: E is no latitude, and N says nothing for
  // Make.
  const struct {
    const char* tag;
    const char* letter;
    std::optional<QString> text;
  } references[] = {
      {"GPSLatitudeRef", "N", QStringLiteral("北纬")},       {"GPSLatitudeRef", "S", QStringLiteral("南纬")},
      {"GPSLongitudeRef", "W", QStringLiteral("西经")},      {"GPSSpeedRef", "K", QStringLiteral("千米/小时")},
      {"GPSImgDirectionRef", "M", QStringLiteral("磁北")}, {"GPSLatitudeRef", "E", std::nullopt},
      {"Make", "N", std::nullopt},
  };
  for (const auto& r : references)
    EXPECT_EQ(zhExifReferenceText(QString::fromLatin1(r.tag), QString::fromLatin1(r.letter)), r.text) << r.tag;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own folder, removed
// with its files when the object goes.
class ExifReaderTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  QTemporaryDir folder;
};

TEST_F(ExifReaderTest, ReadsTheTagsPillowWroteInKeyOrder) {
  const QString path = folder.filePath("camera.jpg");
  const QString script = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")) +
                         QStringLiteral("/tools/fixtures/make_exif_jpeg.py");
  // The script prints the size of the thumbnail it embedded, which is needed for the expected
  // JPEGThumbnail text. toInt gives 0 for output that is no number, so the check below also stops
  // the test when the script fails.
  const int thumbnailBytes = QString::fromUtf8(runPython3({script, path})).trimmed().toInt();
  ASSERT_GT(thumbnailBytes, 0);
  const std::expected<PtExifTags, QString> read = ptReadExifTags(path);
  // The message is evaluated only when the check fails, which matters because error() may not be
  // called on a result that holds a value. The check must also come before *read.
  ASSERT_TRUE(read.has_value()) << read.error().toStdString();
  const PtExifTags& tags = *read;
  // These are the texts after formatting, not the stored values: the orientation and the
  // references are already words, the exposure has its unit and the dates have dashes. Further
  // tags may be present.
  const std::map<QString, QString> expected{
      {"Image Make", "VexiloCam"},
      {"Image Model", "VX-100"},
      {"Image DateTime", "2026-01-02 03:04:05"},
      {"Image Orientation", QStringLiteral("顺时针旋转 90°")},
      {"EXIF DateTimeOriginal", "2026-01-02 03:04:00"},
      {"EXIF ExposureTime", "1/250 s"},
      {"EXIF ExifImageWidth", "64"},
      {"EXIF WhiteBalance", QStringLiteral("手动")},
      {"GPS GPSLatitudeRef", QStringLiteral("北纬")},
      {"GPS GPSLongitudeRef", QStringLiteral("东经")},
      {"JPEGThumbnail", QStringLiteral("(%1 字节的缩略图数据)").arg(thumbnailBytes)},
  };
  for (const auto& [key, value] : expected) {
    // Checked first because at() throws for a missing key.
    ASSERT_TRUE(tags.count(key)) << key.toStdString();
    EXPECT_EQ(tags.at(key), value) << key.toStdString();
  }
  // Compared up to the whole seconds, which leaves the form of any fraction and the closing mark
  // open.
  EXPECT_TRUE(tags.at("GPS GPSLatitude").startsWith(QStringLiteral("31° 14' 30")))
      << tags.at("GPS GPSLatitude").toStdString();
  for (const char* key : {"Image ExifOffset", "Image GPSInfo", "Thumbnail Compression"})
    EXPECT_TRUE(tags.count(QString::fromLatin1(key))) << key;
  // Code-unit order: EXIF before GPS before Image, "TIFF…"/"Thumbnail" after them.
  QStringList keys;
  // The keys are taken in the map's own order, which is what the sorted copy is compared with.
  for (const auto& entry : tags) keys.append(entry.first);
  QStringList sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(keys, sorted);
  // indexOf gives -1 for a missing key, which would pass as the smaller side; the keys on the left
  // are known to be present from the checks above.
  EXPECT_LT(keys.indexOf("EXIF ExposureTime"), keys.indexOf("GPS GPSLatitude"));
  EXPECT_LT(keys.indexOf("GPS GPSLatitude"), keys.indexOf("Image Make"));
  EXPECT_LT(keys.indexOf("JPEGThumbnail"), keys.indexOf("Thumbnail Compression"));
}

// A picture without EXIF is a successful reading with an empty map, distinct from an error. The
// dialog has a different banner for each.
TEST_F(ExifReaderTest, PngWithoutExifGivesNoTags) {
  const QString path = folder.filePath("plain.png");
  QImage image(8, 8, QImage::Format_RGB888);
  // A new QImage has undefined pixels until it is filled.
  image.fill(Qt::gray);
  ASSERT_TRUE(image.save(path, "PNG"));
  const std::expected<PtExifTags, QString> read = ptReadExifTags(path);
  ASSERT_TRUE(read.has_value()) << read.error().toStdString();
  EXPECT_TRUE(read->empty());
}

TEST_F(ExifReaderTest, UnreadableFileGivesTheReadersText) {
  const QString path = folder.filePath("broken.jpg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not an image at all");
  // Closing writes out the buffered bytes before the reader opens the file.
  file.close();
  const std::expected<PtExifTags, QString> broken = ptReadExifTags(path);
  ASSERT_FALSE(broken.has_value());
  EXPECT_FALSE(broken.error().isEmpty());
  // A path with no file reports through the same error text as a file that is no image, so a
  // caller needs a single branch for both.
  const std::expected<PtExifTags, QString> missing = ptReadExifTags(folder.filePath("gone.jpg"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().isEmpty());
}

}  // namespace
}  // namespace test_support
