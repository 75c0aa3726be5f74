#include "photo_tools/service/pt_exif_reader.h"

#include <QFile>
#include <QHash>

#include <exiv2/exiv2.hpp>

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
  };
  return aliases;
}

void addThumbnail(const Exiv2::ExifData& exif, PtExifTags& tags) {
  Exiv2::ExifThumbC thumbnail(exif);
  Exiv2::DataBuf bytes = thumbnail.copy();
  if (bytes.size_ == 0) return;
  const QString extension = QString::fromStdString(thumbnail.extension());
  const QString key = extension == QStringLiteral(".tif") ? QStringLiteral("TIFFThumbnail")
                                                          : QStringLiteral("JPEGThumbnail");
  tags[key] = QStringLiteral("(%1 字节的缩略图数据)").arg(bytes.size_);
}

}  // namespace

QString ptExifDirectoryName(const QString& groupName) {
  if (groupName == QStringLiteral("Photo")) return QStringLiteral("EXIF");
  if (groupName == QStringLiteral("GPSInfo")) return QStringLiteral("GPS");
  if (groupName == QStringLiteral("Iop")) return QStringLiteral("Interoperability");
  if (groupName == QStringLiteral("Image") || groupName == QStringLiteral("Thumbnail")) return groupName;
  if (Exiv2::ExifTags::isMakerGroup(groupName.toStdString())) return QStringLiteral("MakerNote");
  return groupName;
}

QString ptExifTagName(const QString& readerTagName) { return tagAliases().value(readerTagName, readerTagName); }

std::expected<PtExifTags, QString> ptReadExifTags(const QString& path) {
  try {
    std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    PtExifTags tags;
    for (const Exiv2::Exifdatum& datum : exif) {
      const QString key = ptExifDirectoryName(QString::fromStdString(datum.groupName())) + QLatin1Char(' ') +
                          ptExifTagName(QString::fromStdString(datum.tagName()));
      tags[key] = QString::fromStdString(datum.print(&exif)).trimmed();
    }
    addThumbnail(exif, tags);
    return tags;
  } catch (const Exiv2::AnyError& error) {
    return std::unexpected(QString::fromStdString(error.what()));
  }
}
