/*
 * Composes photos of the same three people from portrait files, so that the place of each face is
 * known without a detector. Each shot draws the portraits on one canvas, moved a little, then
 * crops and scales it; writeShots takes the face rectangles through the same steps and returns
 * them with the file's path. One table of shots darkens a person, the other paints a person's eyes
 * shut. The index of a portrait ties together its place, its face and these changes.
 */
#include "ogp_real_group_burst.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <array>

namespace {

constexpr int kPortraitSide = 512;
const QSize kGroupSize(1800, 1350);
constexpr int kPortraitTop = 420;
// With portraits 512 wide, 60, 644 and 1228 leave margins of 60 and gaps of 72 (60 + 512 + 72 =
// 644). The shifts in the tables stay below 60, so no portrait is cut by the canvas itself.
constexpr std::array<int, 3> kPortraitLefts{60, 644, 1228};
// Each portrait's face (measured once on the shipped files), in the portrait's pixels, in the order the
// portraits are given.
const std::array<QRectF, 3> kPortraitFaces{QRectF(175, 70, 93, 93), QRectF(166, 104, 196, 196),
                                           QRectF(172, 100, 86, 90)};
constexpr int kShadedPortrait = 1;  // Grace Hopper
constexpr double kShade = 0.55;
// Her eyes behind her glasses, in her portrait's pixels (measured once on the shipped file), and how much of
// each a painted lid covers.
const std::array<QPointF, 2> kShutPortraitEyes{QPointF(222, 172), QPointF(307, 170)};
const QSizeF kLid(44, 22);
constexpr int kShutPortrait = 1;

// The fields apply in the order shift, crop, scale. The ending of the name picks the format in
// savePhoto.
struct Shot {
  const char* name;  // a .png is written with the camera's EXIF block and its JPEG thumbnail
  QPointF shift;    // of the whole group, before the crop
  QRect crop;       // of the moved group
  double scale;     // of the crop
  bool shaded;
  bool shut = false;
};

// The sizes of the camera shots a user brings: 1880 px wide, a 2856 × 4284 portrait and 40 megapixels.
const std::array<Shot, 3> kShots{
    Shot{"合影_1.jpg", {0, 0}, QRect(QPoint(0, 0), kGroupSize), 1880.0 / 1800, true},
    Shot{"合影_2.png", {24, -14}, QRect(560, 280, 680, 1020), 4.2, false},
    Shot{"合影_3.jpg", {-30, 12}, QRect(QPoint(0, 0), kGroupSize), 7296.0 / 1800, false},
};

// The frames differ by small shifts and by the lids, painted in the first one alone, so the other
// two show the same person with open eyes.
const std::array<Shot, 3> kShutEyeShots{
    Shot{"连拍_1.jpg", {0, 0}, QRect(QPoint(0, 0), kGroupSize), 1880.0 / 1800, false, true},
    Shot{"连拍_2.jpg", {10, -6}, QRect(QPoint(0, 0), kGroupSize), 1880.0 / 1800, false},
    Shot{"连拍_3.jpg", {-8, 5}, QRect(QPoint(0, 0), kGroupSize), 1880.0 / 1800, false},
};

constexpr QSize kThumbnailSize(160, 120);

std::uint32_t pngCrc(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    // char may be signed: without the cast a byte of 0xFF would widen to 0xFFFFFFFF and flip the
    // upper bits too.
    crc ^= static_cast<std::uint8_t>(byte);
    // 0 - (crc & 1) is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
    // mixed in just for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes the lowest `width` bytes, highest first: 14 in four bytes becomes 00 00 00 0E, and 0x0201
// in two becomes 02 01.
void appendBigEndian(QByteArray& bytes, std::uint32_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

QByteArray jpegBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return bytes;
}

// A big-endian TIFF block as cameras write it: an empty first directory, then the thumbnail's directory
// pointing at the JPEG thumbnail that follows it.
QByteArray exifWithThumbnail(const QByteArray& thumbnail) {
  // Offsets count from the "MM". The header takes 8 bytes, the empty directory 2 for its count and
  // 4 for the link, hence 14. The second directory takes 2 + 24 + 4, so the thumbnail starts at
  // 44. An entry added to either directory moves both.
  constexpr std::uint32_t kThumbnailDirectory = 14;
  constexpr std::uint32_t kThumbnailAt = kThumbnailDirectory + 2 + 2 * 12 + 4;
  // The length is given because the text holds a zero byte, at which the string would otherwise
  // end.
  QByteArray exif("MM\0*", 4);
  appendBigEndian(exif, 8, 4);
  appendBigEndian(exif, 0, 2);
  appendBigEndian(exif, kThumbnailDirectory, 4);
  appendBigEndian(exif, 2, 2);
  for (const auto& [tag, value] : {std::pair{0x0201u, kThumbnailAt}, std::pair{0x0202u, std::uint32_t(thumbnail.size())}}) {
    appendBigEndian(exif, tag, 2);
    appendBigEndian(exif, 4, 2);  // LONG
    appendBigEndian(exif, 1, 4);
    appendBigEndian(exif, value, 4);
  }
  appendBigEndian(exif, 0, 4);
  return exif + thumbnail;
}

// The photo as PNG with an eXIf chunk after its header chunk.
bool savePngWithExif(const QImage& photo, const QString& path) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!photo.save(&buffer, "PNG")) return false;
  // Signature 8, then the header chunk's length 4, type 4, data 13 and checksum 4: the new chunk
  // goes in at byte 33.
  constexpr int kAfterHeader = 8 + 4 + 4 + 13 + 4;
  const QByteArray typed = QByteArray("eXIf") +
                           exifWithThumbnail(jpegBytes(photo.scaled(kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  QByteArray chunk;
  // A chunk's length leaves out its 4-byte type, while its checksum below covers type and data.
  appendBigEndian(chunk, static_cast<std::uint32_t>(typed.size() - 4), 4);
  chunk += typed;
  appendBigEndian(chunk, pngCrc(typed), 4);
  png.insert(kAfterHeader, chunk);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

bool savePhoto(const QImage& photo, const QString& path) {
  return path.endsWith(QStringLiteral(".png")) ? savePngWithExif(photo, path) : photo.save(path, "JPEG", 92);
}

QImage shaded(const QImage& portrait) {
  // As RGB32 each line is an array of QRgb, which the cast below needs. scanLine detaches the
  // copy, so the caller's portrait stays as it was.
  QImage dark = portrait.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < dark.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(dark.scanLine(y));
    for (int x = 0; x < dark.width(); ++x) {
      const QRgb p = line[x];
      line[x] = qRgb(int(qRed(p) * kShade), int(qGreen(p) * kShade), int(qBlue(p) * kShade));
    }
  }
  return dark;
}

// The skin just under an eye, where its lid is painted from.
QColor skinBelow(const QImage& portrait, QPointF eye) {
  // Starts 22 pixels below the eye's centre, clear of the lid, which reaches 11 down.
  const QRect patch = QRectF(eye + QPointF(-12, 22), QSizeF(24, 10)).toRect();
  long red = 0, green = 0, blue = 0, count = 0;
  for (int y = patch.top(); y <= patch.bottom(); ++y) {
    for (int x = patch.left(); x <= patch.right(); ++x) {
      const QRgb p = portrait.pixel(x, y);
      red += qRed(p), green += qGreen(p), blue += qBlue(p), ++count;
    }
  }
  return QColor(int(red / count), int(green / count), int(blue / count));
}

// Lids of skin over both eyes, each with the dark line of its lashes.
QImage eyesShut(const QImage& portrait) {
  // Painted on a copy, while skinBelow keeps sampling the untouched portrait.
  QImage shut = portrait.copy();
  QPainter painter(&shut);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const QPointF& eye : kShutPortraitEyes) {
    const QRectF lid(eye - QPointF(kLid.width() / 2, kLid.height() / 2), kLid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(skinBelow(portrait, eye));
    painter.drawEllipse(lid);
    painter.setPen(QPen(QColor(60, 40, 30), 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: from 200° over
    // 140° to 340° is the lower edge of the lid.
    painter.drawArc(lid.adjusted(2, -4, -2, -6), 200 * 16, 140 * 16);
  }
  return shut;
}

QImage group(const std::vector<QImage>& portraits, const Shot& shot) {
  QImage canvas(kGroupSize, QImage::Format_RGB32);
  canvas.fill(QColor(196, 188, 170));
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (std::size_t i = 0; i < portraits.size(); ++i) {
    QImage portrait = shot.shaded && i == kShadedPortrait ? shaded(portraits[i]) : portraits[i];
    if (shot.shut && i == kShutPortrait) portrait = eyesShut(portrait);
    painter.drawImage(QPointF(kPortraitLefts[i], kPortraitTop) + shot.shift, portrait);
  }
  return canvas;
}

}  // namespace

// The order must match kPortraitFaces and kPortraitLefts, which are looked up by the same index.
QStringList ogpRealGroupPortraits(const QString& sourceDir) {
  const QString skimage = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
  return {skimage + QStringLiteral("astronaut.png"),
          QDir(sourceDir).filePath(QStringLiteral(".deps/photos/grace_hopper_512x512.jpg")),
          skimage + QStringLiteral("camera.png")};
}

namespace {

std::expected<std::vector<OgpRealGroupShot>, QString> writeShots(const QString& folder, const QStringList& portraits,
                                                                 const std::array<Shot, 3>& burst) {
  if (portraits.size() != static_cast<qsizetype>(kPortraitFaces.size()))
    return std::unexpected(QStringLiteral("the group needs %1 portraits").arg(kPortraitFaces.size()));
  std::vector<QImage> people;
  for (const QString& path : portraits) {
    const QImage portrait = QImage(path).convertToFormat(QImage::Format_RGB32);
    // A file that cannot be read gives a null image, whose size fails here as well.
    if (portrait.size() != QSize(kPortraitSide, kPortraitSide))
      return std::unexpected(QStringLiteral("cannot read %1 as a %2-pixel portrait: run scripts/setup.sh")
                                 .arg(path)
                                 .arg(kPortraitSide));
    people.push_back(portrait);
  }
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  std::vector<OgpRealGroupShot> shots;
  for (const Shot& shot : burst) {
    const QImage cropped = group(people, shot).copy(shot.crop);
    const QSize size = (QSizeF(cropped.size()) * shot.scale).toSize();
    const QImage photo = cropped.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    OgpRealGroupShot written{QDir(folder).filePath(QString::fromUtf8(shot.name)), size, {}, -1, -1};
    if (!savePhoto(photo, written.path)) return std::unexpected(QStringLiteral("cannot write %1").arg(written.path));
    const QRectF frame(QPointF(0, 0), QSizeF(size));
    for (std::size_t i = 0; i < kPortraitFaces.size(); ++i) {
      // The second person in 合影_2 starts at (644 + 24 - 560, 420 - 14 - 280) = (108, 126). The
      // face at (166, 104) then lies at (274, 230) in the crop and, times 4.2, at (1150.8, 966) in
      // the file.
      const QPointF origin = QPointF(kPortraitLefts[i], kPortraitTop) + shot.shift - QPointF(shot.crop.topLeft());
      const QRectF face = kPortraitFaces[i].translated(origin);
      const QRectF onShot(face.topLeft() * shot.scale, face.size() * shot.scale);
      // A face the crop cuts is not a face the shot must show.
      if (!frame.contains(onShot)) continue;
      // The index is that in `faces`, not the person's, as cut faces are skipped: 合影_2 keeps just
      // the second person, at index 0. It is read before push_back, when the size equals the
      // coming index; without such a face it stays -1.
      if (shot.shaded && i == kShadedPortrait) written.shadedFace = static_cast<int>(written.faces.size());
      if (shot.shut && i == kShutPortrait) written.shutFace = static_cast<int>(written.faces.size());
      written.faces.push_back(onShot);
    }
    shots.push_back(std::move(written));
  }
  return shots;
}

}  // namespace

std::expected<std::vector<OgpRealGroupShot>, QString> writeOgpRealGroupBurst(const QString& folder,
                                                                             const QStringList& portraits) {
  return writeShots(folder, portraits, kShots);
}

std::expected<std::vector<OgpRealGroupShot>, QString> writeOgpShutEyeBurst(const QString& folder,
                                                                           const QStringList& portraits) {
  return writeShots(folder, portraits, kShutEyeShots);
}
