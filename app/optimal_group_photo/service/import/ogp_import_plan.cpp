/*
 * Decides how much of a project an import has to analyse. resolve reads photos, project and faces,
 * then checks whether the stored faces can stand in for a new analysis; the answer, kept in
 * incremental, shapes the paths to analyse and the cached faces. The two path methods read that
 * finished plan and touch no database.
 */
#include "optimal_group_photo/service/import/ogp_import_plan.h"

#include <algorithm>

#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "utils/app_platform_paths.h"

namespace {

// A float32 embedding needs at least one value.
constexpr qsizetype kOgpMinEmbeddingBytes = 4;

bool ogpPlanHasUsableEmbedding(const OgpFaceModel& face) {
  return face.feature && face.feature->size() >= kOgpMinEmbeddingBytes;
}

}  // namespace

// Sorting by face id makes each list independent of the order in which the faces were handed in.
OgpFacesByImage ogpGroupFacesByImage(std::vector<OgpFaceModel> faces) {
  OgpFacesByImage grouped;
  for (OgpFaceModel& face : faces) grouped[face.imageId].push_back(std::move(face));
  for (auto& [imageId, list] : grouped) {
    std::ranges::sort(list, {}, &OgpFaceModel::id);
  }
  return grouped;
}

bool ogpCanReuseCachedFacesForIncremental(const OgpFacesByImage& facesByImage, const QSet<QString>& newPaths,
                                          const std::vector<OgpImageModel>& existingImages) {
  if (newPaths.isEmpty()) return false;
  for (const OgpImageModel& image : existingImages) {
    // A stored photo that is also among the new paths is analysed again, so its old faces do not
    // matter.
    if (newPaths.contains(normalizeAppPath(image.path))) continue;
    const auto faces = facesByImage.find(image.id);
    // A photo without stored faces does not block reuse; it enters clustering as an empty result.
    if (faces == facesByImage.end()) continue;
    if (!std::ranges::all_of(faces->second, ogpPlanHasUsableEmbedding)) return false;
  }
  return true;
}

OgpImportPlan OgpImportPlan::resolve(SqliteConnection& db, const OgpProjectFolders& folders,
                                     const QStringList& workingPaths, std::int64_t projectId) {
  OgpImportPlan plan;
  for (const QString& path : workingPaths) plan.newPaths.push_back(normalizeAppPath(path));
  plan.existingImages = OgpImageRepository::getProjectImages(db, projectId);
  const std::optional<OgpProject> project = OgpProjectRepository::getProject(db, projectId, folders);
  plan.facesByImage = ogpGroupFacesByImage(OgpClusterRepository::getFacesForProject(db, projectId));
  // Closed-eye detection stays on when the project cannot be found.
  plan.detectClosedEyes = !project || project->autoDetectClosedEye;

  const QSet<QString> newSet(plan.newPaths.begin(), plan.newPaths.end());
  // An incremental import needs a project that was already clustered, at least one new path, and
  // usable embeddings on the faces of all photos that stay.
  plan.incremental = project && project->isClustered && !plan.newPaths.isEmpty() &&
                     ogpCanReuseCachedFacesForIncremental(plan.facesByImage, newSet, plan.existingImages);
  if (plan.incremental) {
    // The cache holds only photos that stay and have at least one face. It remains unset in a full
    // import, which differs from being set but empty.
    OgpFacesByImage cached;
    for (const OgpImageModel& image : plan.existingImages) {
      if (newSet.contains(normalizeAppPath(image.path))) continue;
      const auto faces = plan.facesByImage.find(image.id);
      if (faces != plan.facesByImage.end() && !faces->second.empty()) cached[image.id] = faces->second;
    }
    plan.cachedFacesByImage = std::move(cached);
    plan.pathsToAnalyze = plan.newPaths;
  } else {
    // A full import analyses the stored photos first, with their paths as stored, then the new
    // ones.
    for (const OgpImageModel& image : plan.existingImages) plan.pathsToAnalyze.push_back(image.path);
    plan.pathsToAnalyze += plan.newPaths;
  }
  return plan;
}

// With stored photos a and b and new paths b and c, a full import returns just a, because b
// already counts as new.
QStringList OgpImportPlan::backgroundAnalyzePaths() const {
  if (incremental) return {};
  const QSet<QString> newSet(newPaths.begin(), newPaths.end());
  QStringList paths;
  for (const OgpImageModel& image : existingImages) {
    if (!newSet.contains(normalizeAppPath(image.path))) paths.push_back(image.path);
  }
  return paths;
}

QStringList OgpImportPlan::clusterPathsInOrder() const {
  QStringList paths;
  for (const OgpImageModel& image : existingImages) paths.push_back(image.path);
  paths += newPaths;
  return paths;
}
