#include "face_cluster/data/fc_export_scene_folders.h"

#include "face_cluster/data/fc_export_names.h"

QStringList FcExportSceneFolders::foldersOf(std::int64_t imageId) const {
  const auto found = byImageId.find(imageId);
  if (found == byImageId.end()) return {unassignedFolderName};
  return found->second;
}

FcExportSceneFolders fcBuildExportSceneFolders(const std::vector<FcSceneCluster>& scenes,
                                               const std::vector<FcImageSceneLink>& links) {
  FcExportSceneFolders folders;
  FcUniqueNames names;
  std::map<std::int64_t, QString> folderOfScene;
  for (const FcSceneCluster& scene : scenes) folderOfScene[scene.id] = names.take(fcSanitizeSceneFolderName(scene.name));
  folders.unassignedFolderName = names.peek(fcSanitizeExportName(QString::fromUtf16(kFcUnassignedSceneFolder)));

  for (const FcImageSceneLink& link : links) {
    const auto folder = folderOfScene.find(link.sceneClusterId);
    if (folder == folderOfScene.end()) continue;
    QStringList& ofImage = folders.byImageId[link.imageId];
    if (!ofImage.contains(folder->second)) ofImage.append(folder->second);
  }
  return folders;
}
