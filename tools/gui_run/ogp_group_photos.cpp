#include "ogp_group_photos.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <array>

namespace {

constexpr int kPhotoWidth = 640;
constexpr int kPhotoHeight = 480;
constexpr int kSpotSide = 8;  // one stride-8 detector cell
// A spot keeps this far from the photo's border and from the next band, so that its face crop sees only its
// own band's colour.
constexpr int kMargin = 80;
const QColor kSpotColour(255, 0, 0);
// Colours whose faces embed far apart and pass the face quality gate, their red too weak for the detector.
const std::array<QColor, kOgpGroupPhotoPersons> kBands{QColor(150, 255, 60), QColor(0, 255, 255)};

QRect spotOf(int band, int photo) {
  const int width = kPhotoWidth / kOgpGroupPhotoPersons;
  const int columns = (width - 2 * kMargin) / kSpotSide;
  const int rows = (kPhotoHeight - 2 * kMargin) / kSpotSide;
  const int x = band * width + kMargin + kSpotSide * ((photo * 7) % columns);
  const int y = kMargin + kSpotSide * ((photo * 3) % rows);
  return {x, y, kSpotSide, kSpotSide};
}

QImage drawPhoto(int photo) {
  QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB888);
  QPainter painter(&image);
  const int width = kPhotoWidth / kOgpGroupPhotoPersons;
  for (int band = 0; band < kOgpGroupPhotoPersons; ++band) {
    painter.fillRect(QRect(band * width, 0, band + 1 == kOgpGroupPhotoPersons ? kPhotoWidth - band * width : width,
                           kPhotoHeight),
                     kBands[static_cast<std::size_t>(band)]);
    painter.fillRect(spotOf(band, photo), kSpotColour);
  }
  return image;
}

}  // namespace

QSize ogpGroupPhotoSize() { return {kPhotoWidth, kPhotoHeight}; }

std::expected<QStringList, QString> writeOgpGroupPhotos(const QString& folder, int count) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  QStringList paths;
  for (int photo = 0; photo < count; ++photo) {
    const QString path = QDir(folder).filePath(QStringLiteral("合影_%1.png").arg(photo + 1));
    // Lossless, so that the bands keep their colour and the spots their red.
    if (!drawPhoto(photo).save(path, "PNG")) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
    paths.append(path);
  }
  return paths;
}
