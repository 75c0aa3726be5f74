// Shoot times from the EXIF dates of small photos written here, and the calendar carry of the date text.
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <ctime>
#include <map>

#include "service/pr_shoot_time.h"

namespace {

// Writes real JPEG files into a temporary folder, so that the tests read dates from files on disk
// through resolveShootTimeMs. Expected times come from localMs, for a date tag that decides, or
// from modifiedMs, for a file whose modification time is the fallback.
class PrShootTimeTest : public ::testing::Test {
 protected:
  // A small JPEG carrying the given EXIF tags.
  QString photo(const QString& name, const std::map<std::string, std::string>& tags) {
    const QString path = _dir.filePath(name);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    EXPECT_TRUE(image.save(path, "JPEG"));
    // Exiv2 opens a file that already exists, so Qt has to save the image first. The tags reach
    // the disk with writeMetadata; setExifData changes just the object in memory.
    auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    Exiv2::ExifData exif;
    for (const auto& [key, value] : tags) exif[key] = value;
    file->setExifData(exif);
    file->writeMetadata();
    return path;
  }
  // The date text is read as local time, so the expected value is built in the machine's own zone
  // and the tests hold in any zone.
  static std::int64_t localMs(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toMSecsSinceEpoch();
  }
  static std::int64_t modifiedMs(const QString& path) { return QFileInfo(path).lastModified().toMSecsSinceEpoch(); }

  QTemporaryDir _dir;
};

TEST_F(PrShootTimeTest, TheFirstDateTagPresentDecides) {
  const std::string original = "Exif.Photo.DateTimeOriginal";
  const std::string digitized = "Exif.Photo.DateTimeDigitized";
  const std::string image = "Exif.Image.DateTime";
  // The tags are tried in the order original, digitised, image date. The first one present settles
  // the matter even when it cannot be parsed: "garbage" leads to the modification time and not to
  // the 2020 date beside it. Text after the seconds, such as "+08:00", is ignored and does not
  // shift the time.
  const struct {
    const char* label;
    std::map<std::string, std::string> tags;
    std::optional<std::int64_t> expected;  // none: the file's modification time
  } cases[] = {
      {"original",
       {{original, "2024:05:06 07:08:09"}, {digitized, "2020:01:01 00:00:00"}},
       localMs(2024, 5, 6, 7, 8, 9)},
      {"unparsable original beats a parsable digitised date",
       {{original, "garbage"}, {digitized, "2020:01:01 00:00:00"}},
       std::nullopt},
      {"digitised", {{digitized, "2021:02:03 04:05:06"}, {image, "2019:01:01 00:00:00"}}, localMs(2021, 2, 3, 4, 5, 6)},
      {"image date with trailing text", {{image, "2019:12:31 23:59:58+08:00"}}, localMs(2019, 12, 31, 23, 59, 58)},
      {"no date", {{"Exif.Image.Make", "maker"}}, std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const QString path = photo(QString::fromLatin1(testCase.label) + QStringLiteral(".jpg"), testCase.tags);
    EXPECT_EQ(resolveShootTimeMs(path), testCase.expected.value_or(modifiedMs(path)));
  }
}

TEST_F(PrShootTimeTest, FilesWithoutMetadataFallBack) {
  const QString text = _dir.filePath(QStringLiteral("notes.txt"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a photo");
  file.close();
  EXPECT_EQ(resolveShootTimeMs(text), modifiedMs(text));
  // A missing file has no modification time either, so the result is 0.
  EXPECT_EQ(resolveShootTimeMs(_dir.filePath(QStringLiteral("missing.jpg"))), 0);
}

TEST_F(PrShootTimeTest, DateFieldsCarryOverAsTheCalendarDoes) {
  EXPECT_EQ(parseExifAsciiDateTime(""), std::nullopt);
  EXPECT_EQ(parseExifAsciiDateTime("2024-05-06 07:08:09"), std::nullopt);
  // Outer spaces are skipped, and day 32 of January runs on into 1 February.
  EXPECT_EQ(parseExifAsciiDateTime("  2024:01:32 00:00:00 "), localMs(2024, 2, 1, 0, 0, 0));
  // Hour 24 is midnight of the next day, which here also carries over the month and the year.
  EXPECT_EQ(parseExifAsciiDateTime("2023:12:31 24:00:00"), localMs(2024, 1, 1, 0, 0, 0));
  // Month 0 of year 0 is December of year -1, and day 0 of that month is the day before the 1st,
  // so the result is 30 November of year -1.
  const std::optional<std::int64_t> zeros = parseExifAsciiDateTime("0000:00:00 00:00:00");
  ASSERT_TRUE(zeros.has_value());
  // The text has no fraction of a second, so the division is exact although the value is negative.
  // The check uses localtime_r because QDate knows no year 0 and would number these years
  // differently.
  const std::time_t seconds = static_cast<std::time_t>(*zeros / 1000);
  std::tm local{};
  ASSERT_NE(localtime_r(&seconds, &local), nullptr);
  EXPECT_EQ(local.tm_year + 1900, -1);
  EXPECT_EQ(local.tm_mon + 1, 11);
  EXPECT_EQ(local.tm_mday, 30);
  EXPECT_EQ(local.tm_hour, 0);
}

}  // namespace
