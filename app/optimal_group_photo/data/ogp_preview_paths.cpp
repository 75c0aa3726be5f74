/*
 * Derives file paths for a project's previews and working copies, and the sizes at which previews
 * are measured. Names come from the image id, the RAW path or the photo's extension; two functions
 * also ask the disk which file exists and fall back to the photo. The size functions share one cap
 * rule, so content size and detail width agree on the upper limit.
 */
#include "optimal_group_photo/data/ogp_preview_paths.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/data/ogp_project_files.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/app_platform_paths.h"

namespace {

constexpr std::int64_t kOgpPreviewCap = 3000;
constexpr std::int64_t kOgpHalfSizeFrom = 6000;
constexpr std::int64_t kOgpDefaultLogicalWidth = 800;
constexpr std::int64_t kOgpDefaultLogicalHeight = 600;
constexpr std::int64_t kOgpMinDetailWidth = 400;

QString ogpPreviewFile(const QString& projectFolder, const QString& name) {
  return projectFolder + u'/' + QLatin1String(kOgpPreviewFolder) + u'/' + name;
}

// The two branches meet at the limit: 5999 and 6000 both give 3000, and 8000 gives 4000, so the
// cap never drops as photos grow.
std::int64_t ogpPreviewCapFor(std::int64_t longSide) { return longSide < kOgpHalfSizeFrom ? kOgpPreviewCap : longSide / 2; }

}  // namespace

QString ogpRetouchStrokesPath(const QString& projectFolder, std::int64_t imageId) {
  return ogpPreviewFile(projectFolder, QStringLiteral("retouch_strokes_%1.json").arg(imageId));
}

QString ogpFusedPreviewPath(const QString& projectFolder, std::int64_t imageId) {
  return ogpPreviewFile(projectFolder, QStringLiteral("fused_%1.jpg").arg(imageId));
}

QString ogpBakedImagePath(const QString& projectFolder, std::int64_t imageId) {
  return ogpPreviewFile(projectFolder, QStringLiteral("baked_%1.jpg").arg(imageId));
}

QString ogpBakedImageTempPath(const QString& projectFolder, std::int64_t imageId) {
  return ogpPreviewFile(projectFolder, QStringLiteral("baked_%1.tmp.jpg").arg(imageId));
}

QString ogpLegacyAiRetouchPreviewPath(const QString& projectFolder, std::int64_t imageId) {
  return ogpPreviewFile(projectFolder, QStringLiteral("ai_retouch_%1.jpg").arg(imageId));
}

// Nothing is remembered here: each call asks the file system again, so the answer follows a baked
// file that appears or goes.
QString ogpWorkBaseImagePath(const QString& projectFolder, std::int64_t imageId, const QString& imagePath) {
  const QString baked = ogpBakedImagePath(projectFolder, imageId);
  return AppFileSystem::current().isFile(baked) ? baked : imagePath;
}

QString ogpPreviewDisplayPath(const QString& projectFolder, std::int64_t imageId, const QString& imagePath) {
  const QString fused = ogpFusedPreviewPath(projectFolder, imageId);
  return AppFileSystem::current().isFile(fused) ? fused : ogpWorkBaseImagePath(projectFolder, imageId, imagePath);
}

QString ogpRawWorkingJpegPath(const QString& projectFolder, const QString& rawPath) {
  // The path is normalised before hashing, so spellings that normalise alike share one working
  // file, and the same RAW file gets the same name on each call.
  const QByteArray digest =
      QCryptographicHash::hash(normalizeAppPath(rawPath).toUtf8(), QCryptographicHash::Sha256).toHex();
  const QString cache = AppPaths::projectSubdir(projectFolder, app_project_subdirs::kCache);
  return cache + QStringLiteral("/raw_") + QString::fromLatin1(digest.left(16)) + QStringLiteral(".jpg");
}

QString ogpMaterialPackBaseImagePath(const QString& packFolder, const QString& imagePath) {
  // Only the part after the last dot counts: "a.b.PNG" gives "底图.png".
  const QString suffix = QFileInfo(imagePath).suffix().toLower();
  return packFolder + QStringLiteral("/底图.") + (suffix.isEmpty() ? QStringLiteral("jpg") : suffix);
}

// Both sides are scaled by one factor, which keeps the proportions up to rounding: 4000 x 3000 has
// a cap of 3000 and becomes 3000 x 2250. Sides of zero or less count as 1, so the division below
// is sound.
QSizeF ogpPreviewContentSize(std::int64_t width, std::int64_t height) {
  const std::int64_t w = std::max<std::int64_t>(1, width);
  const std::int64_t h = std::max<std::int64_t>(1, height);
  const std::int64_t longSide = std::max(w, h);
  const std::int64_t cap = ogpPreviewCapFor(longSide);
  if (longSide <= cap) return QSizeF(double(w), double(h));
  const double scale = double(cap) / double(longSide);
  // The floor of 1 matters for extreme shapes: 7001 x 1 has a cap of 3500, and the short side
  // would round to 0.
  const auto side = [scale](std::int64_t v) { return std::max(1.0, std::round(double(v) * scale)); };
  return QSizeF(side(w), side(h));
}

// Each missing side gets its own default, so a known width can be combined with the default
// height.
QSizeF ogpFusedPreviewDisplayCacheSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  return ogpPreviewContentSize(width.value_or(kOgpDefaultLogicalWidth), height.value_or(kOgpDefaultLogicalHeight));
}

std::int64_t ogpFusedPreviewEvictDetailWidthPx(std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  const std::int64_t w = std::max<std::int64_t>(1, width.value_or(kOgpDefaultLogicalWidth));
  const std::int64_t h = std::max<std::int64_t>(1, height.value_or(kOgpDefaultLogicalHeight));
  const std::int64_t cap = ogpPreviewCapFor(std::max(w, h));
  // Twice the photo's width, at least 400, with the cap applied last: 100 x 100 gives 400, 800 x
  // 600 gives 1600, and 4000 x 3000 gives 3000 rather than 8000.
  return std::min(cap, std::max(kOgpMinDetailWidth, 2 * w));
}
