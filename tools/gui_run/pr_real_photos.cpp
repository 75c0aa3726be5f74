/*
 * Writes test photos into a folder from a few real pictures on the machine. One function makes a
 * fixed set of sizes and formats, one makes two damaged copies of a JPEG, and one makes any number
 * of small fillers. Each returns the names it wrote, without the folder, and stops at the first
 * file that cannot be read or written, leaving earlier ones in place.
 */
#include "pr_real_photos.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// One photo to write: its file name, the picture it is made from, its exact pixel size and the
// format handed to the encoder.
struct PhotoRecipe {
  const char* name;
  const char* source;  // under the skimage data folder, or "facedetect:" and a file of its examples
  QSize size;
  const char* format;
};

// The same astronaut as an 800 × 1200 PNG and JPEG; PNGs of other sizes and both shapes; a large JPEG.
constexpr PhotoRecipe kRecipes[] = {
    {"e_肖像.png", "astronaut.png", {800, 1200}, "PNG"},
    {"f_肖像.jpg", "astronaut.png", {800, 1200}, "JPEG"},
    {"g_咖啡.png", "coffee.png", {1500, 1000}, "PNG"},
    {"h_猫.png", "chelsea.png", {1000, 1500}, "PNG"},
    {"i_肖像.jpg", "facedetect:grace_hopper_512x512.jpg", {900, 1350}, "JPEG"},
    {"j_大图.jpg", "coffee.png", {6000, 4000}, "JPEG"},
};

// The prefix is cut off and the rest looked up under .deps/photos of `sourceDir`; a name without
// it ignores `sourceDir` altogether.
QString sourcePath(const QString& source, const QString& sourceDir) {
  const QString facedetect = QStringLiteral("facedetect:");
  if (source.startsWith(facedetect))
    return QDir(sourceDir).filePath(QStringLiteral(".deps/photos/") + source.mid(facedetect.size()));
  return QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/") + source;
}

}  // namespace

std::expected<std::vector<PrRealPhoto>, QString> writePrRealPhotos(const QString& folder, const QString& sourceDir) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  std::vector<PrRealPhoto> written;
  for (const PhotoRecipe& recipe : kRecipes) {
    const QString source = sourcePath(QString::fromUtf8(recipe.source), sourceDir);
    const QImage photo(source);
    if (photo.isNull()) return std::unexpected(QStringLiteral("cannot read the photo %1").arg(source));
    const QString name = QString::fromUtf8(recipe.name);
    const QString path = QDir(folder).filePath(name);
    // The picture is stretched to the exact size, so the size returned with the name is true of
    // the file even where the proportions change.
    const QImage scaled = photo.scaled(recipe.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.convertToFormat(QImage::Format_RGB888).save(path, recipe.format, 92))
      return std::unexpected(QStringLiteral("cannot write %1").arg(path));
    written.push_back(PrRealPhoto{name, recipe.size});
  }
  return written;
}

namespace {

// A short write counts as a failure, just like a file that does not open.
std::expected<void, QString> writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  return {};
}

}  // namespace

// `folder` must exist already, as it is not created here.
std::expected<PrIncompleteJpegs, QString> writePrIncompleteJpegs(const QString& folder, const QString& source) {
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected(QStringLiteral("cannot read %1").arg(source));
  const QByteArray whole = file.readAll();
  // The last two bytes must be the JPEG end marker, because the second copy is made by dropping
  // exactly those two.
  if (!whole.endsWith(QByteArrayLiteral("\xFF\xD9")))
    return std::unexpected(QStringLiteral("%1 does not end with its end marker").arg(source));
  const PrIncompleteJpegs names{QStringLiteral("k_残缺.jpg"), QStringLiteral("l_无结尾.jpg")};
  // Keeps the first six tenths of the bytes, rounded down: 600 of 1001. The picture data breaks
  // off partway.
  if (auto cut = writeBytes(QDir(folder).filePath(names.cut), whole.left(whole.size() * 6 / 10)); !cut)
    return std::unexpected(cut.error());
  if (auto endless = writeBytes(QDir(folder).filePath(names.withoutEndMarker), whole.chopped(2)); !endless)
    return std::unexpected(endless.error());
  return names;
}

std::expected<QStringList, QString> writePrFillerPhotos(const QString& folder, int count) {
  // This name has no prefix, so the empty `sourceDir` is never used.
  const QString source = sourcePath(QStringLiteral("camera.png"), {});
  const QImage photo = QImage(source).convertToFormat(QImage::Format_RGB888);
  // Converting an image that failed to load gives a null image again, so one check after the
  // conversion is enough.
  if (photo.isNull()) return std::unexpected(QStringLiteral("cannot read the photo %1").arg(source));
  QStringList names;
  for (int i = 0; i < count; ++i) {
    // Numbers start at 1 and are padded to two digits: z_补拍_01.jpg, then z_补拍_02.jpg.
    const QString name = QStringLiteral("z_补拍_%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
    const QString path = QDir(folder).filePath(name);
    // Each filler is 40 pixels wider than the one before, so no two are the same size: 480 for the
    // first, 840 for the tenth.
    if (!photo.scaled(480 + 40 * i, 640, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path, "JPEG", 90))
      return std::unexpected(QStringLiteral("cannot write %1").arg(path));
    names << name;
  }
  return names;
}
