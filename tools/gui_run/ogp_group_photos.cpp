#include "ogp_group_photos.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <array>

namespace {

constexpr int kGroupPhotoWidth = 640;
constexpr int kGroupPhotoHeight = 480;
constexpr int kSpotSide = 8;  // one stride-8 detector cell
// A spot keeps this far from the photo's border and from the next band, so that its face crop sees only its
// own band's colour.
constexpr int kMargin = 80;
const QColor kSpotColour(255, 0, 0);
// Colours whose faces embed far apart and pass the face quality gate, their red too weak for the detector.
const std::array<QColor, kOgpGroupPhotoPersons> kBands{QColor(150, 255, 60), QColor(0, 255, 255)};
// Closed eyes on the first band: little green, so the eye classifier reads them closed; the band's red, so
// the detector and the face mesh see the face as before; blue raised so far that the face's mean value (the
// quality gate's measure) stays above the gate's rescue level while its recognised colour stays nearer the
// band's than the other person's.
const QColor kClosedEyeColour(150, 60, 255);
// One lid above the spot holds the eye crops of both eye checks: the import's, which finds the eyes 4 px either
// side of the spot's top left corner and 2 px above it, and the one of a face box alone, which places them at
// a fixed share of the box (up to 16 px left, 24 px right and 13 px above that corner).
constexpr int kLidLeft = 16;
constexpr int kLidWidth = 40;
constexpr int kLidHeight = 13;

QRect spotOf(int band, int photo) {
  const int width = kGroupPhotoWidth / kOgpGroupPhotoPersons;
  const int columns = (width - 2 * kMargin) / kSpotSide;
  const int rows = (kGroupPhotoHeight - 2 * kMargin) / kSpotSide;
  const int x = band * width + kMargin + kSpotSide * ((photo * 7) % columns);
  const int y = kMargin + kSpotSide * ((photo * 3) % rows);
  return {x, y, kSpotSide, kSpotSide};
}

QRect lidOf(const QRect& spot) { return {spot.x() - kLidLeft, spot.y() - kLidHeight, kLidWidth, kLidHeight}; }

QImage drawPhoto(int photo) {
  QImage image(kGroupPhotoWidth, kGroupPhotoHeight, QImage::Format_RGB888);
  QPainter painter(&image);
  const int width = kGroupPhotoWidth / kOgpGroupPhotoPersons;
  for (int band = 0; band < kOgpGroupPhotoPersons; ++band) {
    painter.fillRect(QRect(band * width, 0, band + 1 == kOgpGroupPhotoPersons ? kGroupPhotoWidth - band * width : width,
                           kGroupPhotoHeight),
                     kBands[static_cast<std::size_t>(band)]);
    if (photo == kOgpClosedEyePhoto && band == kOgpClosedEyePerson) painter.fillRect(lidOf(spotOf(band, photo)), kClosedEyeColour);
    painter.fillRect(spotOf(band, photo), kSpotColour);
  }
  return image;
}

}  // namespace

QSize ogpGroupPhotoSize() { return {kGroupPhotoWidth, kGroupPhotoHeight}; }

QString ogpGroupPhotoName(int photo) { return QStringLiteral("合影_%1.png").arg(photo + 1); }

std::expected<QStringList, QString> writeOgpGroupPhotos(const QString& folder, int count) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  QStringList paths;
  for (int photo = 0; photo < count; ++photo) {
    const QString path = QDir(folder).filePath(ogpGroupPhotoName(photo));
    // Lossless, so that the bands keep their colour and the spots their red.
    if (!drawPhoto(photo).save(path, "PNG")) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
    paths.append(path);
  }
  return paths;
}
