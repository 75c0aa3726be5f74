/*
 * Recognises camera RAW photos by extension alone and deletes their cached previews by photo id;
 * neither function opens a photo.
 */
#include "portrait_retouch/data/pr_raw_preview_cache.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string_view>

#include "utils/app_file_system.h"

namespace {

// Entries must be lower case and start with a dot: the comparison drops their first character and
// matches the rest against a lower-cased suffix. "a.b.CR2" gives "cr2", which equals ".cr2"
// without its dot.
constexpr std::array<std::string_view, 40> kCameraRawExtensions = {
    ".3fr", ".ari", ".arw", ".bay", ".cap", ".cr2", ".cr3", ".crw", ".cs1", ".dc2", ".dcr", ".dcs", ".dng", ".drf",
    ".erf", ".fff", ".iiq", ".k25", ".kdc", ".mef", ".mdc", ".mfw", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef",
    ".ptx", ".pxn", ".r3d", ".raf", ".raw", ".rdc", ".rw2", ".rwl", ".sr2", ".srf", ".srw", ".x3f"};

}  // namespace

bool prIsCameraRawPath(const QString& path) {
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
  if (suffix.isEmpty()) return false;
  // A view into `suffix`, which therefore has to outlive the search.
  const std::string_view bare(suffix.constData(), static_cast<std::size_t>(suffix.size()));
  return std::ranges::any_of(kCameraRawExtensions,
                             [bare](std::string_view extension) { return extension.substr(1) == bare; });
}

void evictCameraRawPreviewCacheForImageIds(const std::vector<std::int64_t>& imageIds, const QString& cacheDir) {
  AppFileSystem& files = AppFileSystem::current();
  // Without a cache folder there can be no previews, so the ids are not walked.
  if (!files.isDirectory(cacheDir)) return;
  for (const std::int64_t id : imageIds) {
    const QString preview = cacheDir + QLatin1Char('/') + QString::number(id) + QStringLiteral("_raw_preview.jpg");
    if (files.exists(preview)) static_cast<void>(files.removeFile(preview));
  }
}
