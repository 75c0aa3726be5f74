/*
 * Decodes a photo into upright pixels plus a reusable EXIF block, and encodes pieces back to JPEG
 * with that block inserted. Decoding runs through a chain of attempts and takes the first that
 * yields an image; EXIF is read separately through Exiv2, so its failure costs the metadata and
 * not the picture. Encoding goes through TurboJPEG, after which the EXIF is spliced into the
 * finished bytes as an APP1 segment.
 */
#include "photo_tools/service/split_image_codec.h"

#include <QBuffer>
#include <QImageReader>

#include <turbojpeg.h>

#include <exiv2/exiv2.hpp>

#include <memory>

#include "photo_tools/service/split_jpeg_segments.h"

namespace {

// The length is given because the text contains zero bytes, at which a plain C string would end.
const QByteArray kExifHeader("Exif\0\0", 6);

QImage decodeAs(const QByteArray& bytes, const QByteArray& format) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  QImageReader reader(&buffer, format);
  // An empty format leaves the choice of decoder to the content; otherwise the named one is asked
  // for.
  reader.setDecideFormatFromContent(format.isEmpty());
  // The rotation is applied to the pixels here, which is why the orientation entry has to leave
  // the EXIF that is kept.
  reader.setAutoTransform(true);
  return reader.read();
}

QByteArray formatByExtension(const QString& path) {
  const QString lower = path.toLower();
  if (splitIsJpegPath(lower)) return "jpeg";
  if (lower.endsWith(QStringLiteral(".png"))) return "png";
  return {};
}

Exiv2::ExifData readExif(const QByteArray& bytes) {
  // A JPEG's APP1 is read alone, so that a damaged ICC profile or XMP packet does not lose the EXIF.
  if (const std::optional<QByteArray> payload = splitJpegExifPayload(bytes)) {
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(payload->constData()), uint32_t(payload->size()));
    return exif;
  }
  std::unique_ptr<Exiv2::Image> image =
      Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
  if (!image) return {};
  image->readMetadata();
  return image->exifData();
}

// The source's EXIF block without its orientation entry; empty when it has none or it cannot be read.
QByteArray exifWithoutOrientation(const QByteArray& bytes) {
  try {
    Exiv2::ExifData exif = readExif(bytes);
    if (exif.empty()) return {};
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // Left in place, the entry would make viewers turn the already upright pieces a second time.
    if (orientation != exif.end()) exif.erase(orientation);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
  } catch (const std::exception&) {
    return {};  // metadata the library cannot read is left behind; the pixels still split
  }
}

// Owns a TurboJPEG handle for one scope. Copying is disabled because two owners would destroy the
// same handle twice.
struct TjHandle {
  explicit TjHandle(tjhandle value) : handle(value) {}
  ~TjHandle() {
    if (handle) tjDestroy(handle);
  }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
  tjhandle handle;
};

// The length field is big-endian and counts its own two bytes and the six-byte header but not the
// marker: 100 bytes of EXIF give 108, written 00 6C. The caller must make sure that it fits in 16
// bits.
QByteArray app1Segment(const QByteArray& exif) {
  const qsizetype length = 2 + kExifHeader.size() + exif.size();
  QByteArray segment("\xFF\xE1", 2);
  segment.append(char((length >> 8) & 0xFF));
  segment.append(char(length & 0xFF));
  return segment + kExifHeader + exif;
}

// Where the segment after the encoder's JFIF APP0 begins (right after SOI when it wrote none).
qsizetype afterJfif(const QByteArray& jpeg) {
  if (jpeg.size() < 6 || uint8_t(jpeg[2]) != 0xFF || uint8_t(jpeg[3]) != 0xE0) return 2;
  // The length sits at index 4 and counts itself, so the segment ends at 4 plus its value: a
  // 16-byte APP0 puts the next segment at 20.
  return 4 + ((qsizetype(uint8_t(jpeg[4])) << 8) | uint8_t(jpeg[5]));
}

}  // namespace

bool splitIsJpegPath(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg"));
}

std::optional<PtSplitRaster> splitDecodeRaster(const QByteArray& bytes, const QString& path) {
  if (QImage image = decodeAs(bytes, formatByExtension(path)); !image.isNull())
    return PtSplitRaster{std::move(image), exifWithoutOrientation(bytes)};
  if (splitIsJpegPath(path)) {
    // Damaged APP1 or APP2 segments can stop the decoder, so they are cut out for this attempt.
    // The result carries no EXIF, and the pixels stay as stored because the orientation went with
    // APP1.
    if (const std::optional<QByteArray> stripped = splitJpegBytesWithoutExifLikeSegments(bytes))
      if (QImage image = decodeAs(*stripped, "jpeg"); !image.isNull()) return PtSplitRaster{std::move(image), {}};
    if (QImage image = decodeAs(bytes, "jpeg"); !image.isNull())
      return PtSplitRaster{std::move(image), exifWithoutOrientation(bytes)};
  }
  // Last resort for a file whose extension does not match its content or is not one of the known
  // ones.
  if (QImage image = decodeAs(bytes, {}); !image.isNull())
    return PtSplitRaster{std::move(image), exifWithoutOrientation(bytes)};
  return std::nullopt;
}

std::expected<QByteArray, QString> splitEncodeJpeg(const QImage& piece, const QByteArray& exif) {
  if (piece.isNull()) return std::unexpected(QStringLiteral("empty piece"));
  // Three bytes per pixel without alpha, matching the TJPF_RGB layout given to the encoder. Rows
  // may be padded, hence the explicit bytesPerLine.
  const QImage rgb = piece.convertToFormat(QImage::Format_RGB888);
  const TjHandle encoder(tjInitCompress());
  if (!encoder.handle) return std::unexpected(QString::fromUtf8(tjGetErrorStr2(nullptr)));
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const int failed = tjCompress2(encoder.handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                                 TJPF_RGB, &out, &outSize, TJSAMP_444, kSplitJpegQuality, 0);
  // The encoder allocates the output itself, so it must be freed with tjFree. Taking ownership
  // before the failure check frees it on both paths.
  const std::unique_ptr<unsigned char, decltype(&tjFree)> owned(out, &tjFree);
  if (failed != 0) return std::unexpected(QString::fromUtf8(tjGetErrorStr2(encoder.handle)));
  QByteArray jpeg(reinterpret_cast<const char*>(out), qsizetype(outSize));
  // A segment's length cannot exceed 65535, which leaves at most 65527 bytes for the EXIF. A
  // larger block is left out and the piece is still written.
  if (!exif.isEmpty() && exif.size() + kExifHeader.size() + 2 <= 0xFFFF) jpeg.insert(afterJfif(jpeg), app1Segment(exif));
  return jpeg;
}
