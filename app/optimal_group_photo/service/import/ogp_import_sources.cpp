/*
 * Prepares paths before an import and words the message after it; the outcome's kind and counts
 * decide whether there is anything to say.
 */
#include "optimal_group_photo/service/import/ogp_import_sources.h"

#include "utils/app_platform_paths.h"
#include "utils/drop_import_paths.h"
#include "utils/import_path_filter.h"

QStringList ogpImportablePaths(const QStringList& paths) {
  QStringList kept;
  for (const QString& path : paths) {
    if (!shouldSkipPathForUserFolderImport(path)) kept.push_back(normalizeAppPath(path));
  }
  return kept;
}

QCoro::Task<QStringList> ogpImportableFolderFiles(QString folder) {
  return collectImportableFilesInWalkOrder(std::move(folder), kDropExtOgp());
}

// A success with 2 duplicates and 3 imported photos reads "2 张照片已重复，成功导入 3 张照片". Without
// duplicates, a success or a cancel gives no message, and unreadableCount plays no part here. A
// failure always yields a warning.
std::optional<OgpImportOutcomeMessage> ogpImportOutcomeMessage(const OgpImageImportOutcome& outcome) {
  const QString duplicates = QString::number(outcome.duplicateCount) + QStringLiteral(" 张照片已重复");
  switch (outcome.kind) {
    case OgpImageImportOutcomeKind::failed: return OgpImportOutcomeMessage{true, outcome.message};
    case OgpImageImportOutcomeKind::success:
      if (outcome.duplicateCount <= 0) return std::nullopt;
      if (outcome.importedCount <= 0) return OgpImportOutcomeMessage{false, duplicates};
      return OgpImportOutcomeMessage{
          false, duplicates + QStringLiteral("，成功导入 ") + QString::number(outcome.importedCount) + QStringLiteral(" 张照片")};
    case OgpImageImportOutcomeKind::cancelled:
      if (outcome.duplicateCount <= 0) return std::nullopt;
      return OgpImportOutcomeMessage{false, duplicates};
  }
  // The switch returns for each of the three kinds; this serves only a value outside the enum.
  return std::nullopt;
}
