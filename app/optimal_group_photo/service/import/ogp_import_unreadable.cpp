/*
 * Recognises results of files that were never opened and takes their paths out of the plan.
 */
#include "optimal_group_photo/service/import/ogp_import_unreadable.h"

#include "utils/app_platform_paths.h"

bool ogpIsUnreadableResult(const bridge::ImageFaceResult& result) {
  return result.error.has_value() && !result.width.has_value() && !result.height.has_value();
}

int ogpDropUnreadableNewPaths(OgpImageAnalyzeResult& analysis) {
  const qsizetype before = analysis.plan.newPaths.size();
  // A new path without any result is kept, and the remaining paths stay in order. Only newPaths
  // changes; pathsToAnalyze and imageResults still contain the dropped photos.
  analysis.plan.newPaths.removeIf([&analysis](const QString& path) {
    const auto found = analysis.imageResults.find(normalizeAppPath(path));
    return found != analysis.imageResults.end() && ogpIsUnreadableResult(found->second);
  });
  return static_cast<int>(before - analysis.plan.newPaths.size());
}
