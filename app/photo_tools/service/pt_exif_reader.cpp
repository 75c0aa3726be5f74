/*
 * Reads an image's metadata with Exiv2 and flattens it into a map of printable texts. Each entry's
 * group and tag names are first translated to the names shown here, and those translated names
 * then steer how the value is formatted. Formatting tries a Chinese choice text, then the lens
 * range, then the library's own printing. The embedded thumbnail is added last as a size note, and
 * a library exception anywhere turns the whole result into an error text.
 */
#include "photo_tools/service/pt_exif_reader.h"

#include <QFile>
#include <QHash>

#include <optional>

#include <exiv2/exiv2.hpp>

#include "photo_tools/data/exif_measure_text.h"
#include "photo_tools/data/exif_value_zh.h"

namespace {

// Where the reader's names differ from the ones this viewer shows.
const QHash<QString, QString>& tagAliases() {
  static const QHash<QString, QString> aliases{
      {QStringLiteral("PixelXDimension"), QStringLiteral("ExifImageWidth")},
      {QStringLiteral("PixelYDimension"), QStringLiteral("ExifImageLength")},
      {QStringLiteral("ExifTag"), QStringLiteral("ExifOffset")},
      {QStringLiteral("GPSTag"), QStringLiteral("GPSInfo")},
      {QStringLiteral("InteroperabilityTag"), QStringLiteral("InteroperabilityOffset")},
      {QStringLiteral("FlashpixVersion"), QStringLiteral("FlashPixVersion")},
      {QStringLiteral("IPTCNAA"), QStringLiteral("IPTC/NAA")},
      {QStringLiteral("XMLPacket"), QStringLiteral("ApplicationNotes")},
      {QStringLiteral("NumberOfInks"), QStringLiteral("NumberofInks")},
      {QStringLiteral("PrintImageMatching"), QStringLiteral("PrintIM")},
      {QStringLiteral("GPSDateStamp"), QStringLiteral("GPSDate")},
  };
  return aliases;
}

// True for a single integer, which can be looked up as a code. A tag with several values, or a
// rational or text, must not be reduced to its first number.
bool holdsOneCode(const Exiv2::Exifdatum& datum) {
  if (datum.count() != 1) return false;
  switch (datum.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::undefined:
      return true;
    default:
      return false;
  }
}

// The Chinese text of a value that stands for a choice (a mode, unit or reference, or the flash).
std::optional<QString> choiceText(const Exiv2::Exifdatum& datum, const QString& tagName) {
  if (holdsOneCode(datum)) return zhExifChoiceText(tagName, datum.toLong(0));
  if (datum.typeId() == Exiv2::asciiString) {
    return zhExifReferenceText(tagName, QString::fromStdString(datum.toString()));
  }
  // No choice text: the caller goes on to the other formats.
  return std::nullopt;
}

// Choices in Chinese, the lens as its focal and aperture range, dates with dashes; other measures, names and times
// as the reader prints them, and so every value of a maker's private block, whose codes are the maker's own.
QString printableValue(const Exiv2::Exifdatum& datum, const QString& directory, const QString& tagName,
                       const Exiv2::ExifData& exif) {
  // Maker tags can share a name with a standard tag while numbering their choices differently, so
  // the standard tables are skipped for them.
  if (directory != QStringLiteral("MakerNote")) {
    if (const auto text = choiceText(datum, tagName)) return *text;
  }
  // The four rationals are the shortest and longest focal length and the smallest F-number at
  // each. Another count or type, or values that give no lens text, falls through to the plain
  // printing below.
  if (tagName == QStringLiteral("LensSpecification") && datum.count() == 4 &&
      datum.typeId() == Exiv2::unsignedRational) {
    std::array<PtExifRational, 4> values;
    for (long i = 0; i < 4; ++i) values[i] = {datum.toRational(i).first, datum.toRational(i).second};
    if (const auto lens = ptExifLensText(values)) return *lens;
  }
  // The whole EXIF set is passed along because some of the library's print functions look at other
  // tags to interpret a value.
  QString printed = QString::fromStdString(datum.print(&exif)).trimmed();
  // Limited to text entries whose translated name contains "Date", so GPSDateStamp, renamed to
  // GPSDate, is included.
  if (datum.typeId() == Exiv2::asciiString && tagName.contains(QStringLiteral("Date"))) printed = ptExifDateText(printed);
  // The reader writes a position's degrees as "31deg 14' 30\"".
  if (directory == QStringLiteral("GPS")) printed.replace(QStringLiteral("deg "), QStringLiteral("° "));
  return printed;
}

void addThumbnail(const Exiv2::ExifData& exif, PtExifTags& tags) {
  Exiv2::ExifThumbC thumbnail(exif);
  Exiv2::DataBuf bytes = thumbnail.copy();
  // Without an embedded thumbnail the copy is empty and no key is added.
  if (bytes.size_ == 0) return;
  const QString extension = QString::fromStdString(thumbnail.extension());
  const QString key = extension == QStringLiteral(".tif") ? QStringLiteral("TIFFThumbnail")
                                                          : QStringLiteral("JPEGThumbnail");
  // The value records the size in bytes, not the picture data itself.
  tags[key] = QStringLiteral("(%1 字节的缩略图数据)").arg(bytes.size_);
}

}  // namespace

QString ptExifDirectoryName(const QString& groupName) {
  if (groupName == QStringLiteral("Photo")) return QStringLiteral("EXIF");
  if (groupName == QStringLiteral("GPSInfo")) return QStringLiteral("GPS");
  if (groupName == QStringLiteral("Iop")) return QStringLiteral("Interoperability");
  // The two main image groups keep their names and are settled before the maker test.
  if (groupName == QStringLiteral("Image") || groupName == QStringLiteral("Thumbnail")) return groupName;
  // The library has a separate group for each maker's block; they are all folded into one
  // directory name here.
  if (Exiv2::ExifTags::isMakerGroup(groupName.toStdString())) return QStringLiteral("MakerNote");
  return groupName;
}

// A name without an alias is returned unchanged.
QString ptExifTagName(const QString& readerTagName) { return tagAliases().value(readerTagName, readerTagName); }

std::expected<PtExifTags, QString> ptReadExifTags(const QString& path) {
  try {
    // The path is encoded the way the platform's file functions expect it, so that names outside
    // ASCII can be opened.
    std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    PtExifTags tags;
    for (const Exiv2::Exifdatum& datum : exif) {
      const QString directory = ptExifDirectoryName(QString::fromStdString(datum.groupName()));
      const QString tagName = ptExifTagName(QString::fromStdString(datum.tagName()));
      // Keys are unique, so when two entries give the same directory and tag the later one
      // replaces the earlier.
      tags[directory + QLatin1Char(' ') + tagName] = printableValue(datum, directory, tagName, exif);
    }
    addThumbnail(exif, tags);
    return tags;
  } catch (const Exiv2::AnyError& error) {
    // Covers opening, parsing and printing alike; tags gathered before the failure are discarded.
    return std::unexpected(QString::fromStdString(error.what()));
  }
}
