/*
 * Draws the test photos and writes them as PNG files into folders made under one root. Their
 * colours are chosen so that a result can be checked by pixel: red discs for faces, colour blocks
 * for enlarging, a patch with or without green for eyes. writeSmPhotos stops at the first folder
 * or file that fails and leaves what it had written; smPillowSizes later gives a reading of the
 * copies from outside Qt.
 */
#include "sm_photos.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ogp_output_readers.h"

namespace {

constexpr int kFaceRadius = 22;
constexpr QSize kEyePhotoSize(320, 240);
constexpr QRect kEyeFace(140, 100, 48, 48);
const QColor kClosedFace(255, 0, 0);
const QColor kOpenFace(255, 255, 0);

std::expected<void, QString> savePhoto(const QImage& image, const QString& path) {
  if (!image.save(path)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  return {};
}

std::expected<QString, QString> madeFolder(const QString& root, const QString& name) {
  const QString folder = QDir(root).filePath(name);
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  return folder;
}

// The same picture serves for both face photos. Green follows the row and blue the column, so at
// the first face, (350, 400), the pixel is red 255, green 120, blue 131.
QImage facePhoto() {
  QImage image(kSmFacePhotoSize, QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      double red = 30 + 20.0 * x / image.width();
      for (const QPoint face : kSmFaces) {
        // Full red up to 22 pixels from the centre, none beyond 34, a smooth fall between: at 28,
        // t is 0.5 and red is 30 + 225 × 0.5, rounded to 143.
        const double t = std::clamp((kFaceRadius + 12 - std::hypot(x - face.x(), y - face.y())) / 12.0, 0.0, 1.0);
        red = std::max(red, 30 + 225 * t * t * (3 - 2 * t));
      }
      image.setPixelColor(x, y, QColor(int(std::lround(red)), 60 + 120 * y / image.height(), 160 - 100 * x / image.width()));
    }
  }
  return image;
}

QImage enlargePhoto(int photo) {
  QImage image(kSmEnlargePhotoSize, QImage::Format_RGB888);
  QPainter painter(&image);
  const int w = image.width() / 2;
  const int h = image.height() / 2;
  // Column from the remainder, row from the quotient: block 2 starts at (0, 120), the lower left.
  for (int block = 0; block < 4; ++block)
    painter.fillRect(QRect((block % 2) * w, (block / 2) * h, w, h), smEnlargeBlockColour(photo, block));
  return image;
}

QImage eyePhoto(QColor face) {
  QImage image(kEyePhotoSize, QImage::Format_RGB888);
  image.fill(Qt::black);
  QPainter(&image).fillRect(kEyeFace, face);
  return image;
}

}  // namespace

QColor smEnlargeBlockColour(int photo, int block) {
  // Steps of 97 and 60 degrees give the twelve blocks of the three photos twelve different hues,
  // so a mixed-up photo or block shows.
  return QColor::fromHsv((photo * 97 + block * 60) % 360, 200, 230);
}

std::expected<SmPhotos, QString> writeSmPhotos(const QString& root) {
  SmPhotos made;
  for (auto [field, name] : {std::pair{&SmPhotos::faces, "人像"}, std::pair{&SmPhotos::enlarge, "待放大"},
                             std::pair{&SmPhotos::eyes, "合影"}, std::pair{&SmPhotos::results, "交付"}}) {
    const auto folder = madeFolder(root, QString::fromUtf8(name));
    if (!folder) return std::unexpected(folder.error());
    made.*field = *folder;
  }
  const QImage face = facePhoto();
  for (int i = 1; i <= kSmFacePhotoCount; ++i)
    if (auto saved = savePhoto(face, QDir(made.faces).filePath(QStringLiteral("客户_%1.png").arg(i))); !saved)
      return std::unexpected(saved.error());
  for (int i = 0; i < kSmEnlargePhotoCount; ++i)
    if (auto saved = savePhoto(enlargePhoto(i), QDir(made.enlarge).filePath(QStringLiteral("细节_%1.png").arg(i + 1))); !saved)
      return std::unexpected(saved.error());
  // One counter runs through both kinds, so the open-eyed photo is number 3, the name the export
  // step looks for.
  for (int i = 0; i < kSmClosedEyePhotos + kSmOpenEyePhotos; ++i) {
    const bool closed = i < kSmClosedEyePhotos;
    const QString name = QStringLiteral("%1_%2.png").arg(closed ? QStringLiteral("闭眼") : QStringLiteral("睁眼")).arg(i + 1);
    if (auto saved = savePhoto(eyePhoto(closed ? kClosedFace : kOpenFace), QDir(made.eyes).filePath(name)); !saved)
      return std::unexpected(saved.error());
  }
  return made;
}

// Sizes of image files as Pillow reads them, one "width height" line each.
std::expected<QStringList, QString> smPillowSizes(const QStringList& files) {
  // Prints in the order of the arguments, so callers can compare the lines with their files by
  // position.
  constexpr char kSizesScript[] =
      "import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n    w, h = Image.open(p).size\n    print(w, h)";
  const auto read = runPythonReader(kSizesScript, files, files.join(u' '));
  if (!read) return std::unexpected(read.error());
  return read->split(u'\n', Qt::SkipEmptyParts);
}
