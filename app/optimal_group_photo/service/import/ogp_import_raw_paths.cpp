/*
 * Maps chosen photos to the paths the import works on, and RAW working copies back to their
 * sources.
 */
#include "optimal_group_photo/service/import/ogp_import_raw_paths.h"

#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "utils/app_platform_paths.h"
#include "utils/drop_import_paths.h"

QString ogpImportPipelinePath(const QString& projectFolder, const QString& path) {
  const QString normalised = normalizeAppPath(path);
  return isCameraRawPath(normalised) ? normalizeAppPath(ogpRawWorkingJpegPath(projectFolder, normalised)) : normalised;
}

QMap<QString, QString> ogpSourcePathByWorking(const QString& projectFolder, const QStringList& paths) {
  QMap<QString, QString> sources;
  for (const QString& path : paths) {
    const QString normalised = normalizeAppPath(path);
    if (!isCameraRawPath(normalised)) continue;
    // The key is built just as in ogpImportPipelinePath, so its result can be looked up here; a
    // miss means the photo was not RAW.
    sources.insert(normalizeAppPath(ogpRawWorkingJpegPath(projectFolder, normalised)), normalised);
  }
  return sources;
}
