/*
 * Finds a photo's shoot time in milliseconds since the epoch. The file's modification time is read
 * first as the fallback; then the EXIF date text is looked up and parsed, and a missing tag,
 * unparsable text or a standard exception leads back to that fallback.
 */
#include "service/pr_shoot_time.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include <ctime>
#include <regex>

namespace {

std::int64_t fileLastModifiedMs(const QString& path) {
  const QDateTime modified = QFileInfo(path).lastModified();
  return modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
}

// The first of the three date tags that the file has, present or not parsable.
std::optional<std::string> exifDateText(const QString& path) {
  std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
  if (!image) return std::nullopt;
  image->readMetadata();
  const Exiv2::ExifData& exif = image->exifData();
  for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    // The first tag present wins: if its text does not parse, the later tags are not tried.
    if (found != exif.end()) return found->toString();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> parseExifAsciiDateTime(const std::string& text) {
  // Anchored at the start only, so text after the seconds is ignored.
  static const std::regex pattern(R"(^(\d{4}):(\d{2}):(\d{2})\s+(\d{2}):(\d{2}):(\d{2}))");
  const QByteArray trimmed = QByteArray::fromStdString(text).trimmed();
  const std::string value = trimmed.toStdString();
  std::smatch match;
  if (value.empty() || !std::regex_search(value, match, pattern)) return std::nullopt;
  // For "2024:03:05 14:07:09" tm_year is 124 and tm_mon is 2, as years count from 1900 and months
  // from 0. A "2024:02:30" becomes 1 March.
  std::tm local{};
  local.tm_year = std::stoi(match[1]) - 1900;
  local.tm_mon = std::stoi(match[2]) - 1;
  local.tm_mday = std::stoi(match[3]);
  local.tm_hour = std::stoi(match[4]);
  local.tm_min = std::stoi(match[5]);
  local.tm_sec = std::stoi(match[6]);
  // A negative value lets mktime work out whether daylight saving applied on that date.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);  // carries fields over as the calendar does
  return static_cast<std::int64_t>(seconds) * 1000;
}

std::int64_t resolveShootTimeMs(const QString& path) {
  const std::int64_t fallback = fileLastModifiedMs(path);
  try {
    const std::optional<std::string> text = exifDateText(path);
    if (!text) return fallback;
    return parseExifAsciiDateTime(*text).value_or(fallback);
  } catch (const std::exception&) {
    return fallback;  // no readable metadata: the file's own time stands in, by design
  }
}
