// The scene subfolders of a person's export folder: one folder per scene group, named after the group,
// and one for the photos in no group.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_scene_cluster.h"

inline constexpr char16_t kFcUnassignedSceneFolder[] = u"未分场景";

struct APP_EXPORT FcExportSceneFolders {
  // Photo id → its scene folders in scene order, never empty; photos in no scene are absent.
  std::map<std::int64_t, QStringList> byImageId;
  QString unassignedFolderName = QString::fromUtf16(kFcUnassignedSceneFolder);

  // The folders a photo goes to: its scene folders, or the one for photos in no scene.
  QStringList foldersOf(std::int64_t imageId) const;
};

// A link of a photo to a scene group.
struct FcImageSceneLink {
  std::int64_t imageId = 0;
  std::int64_t sceneClusterId = 0;
};

// Names the scenes (given in display order) uniquely, then the folder of photos in no scene against them,
// and maps each photo to the folders of its links (given by photo, then scene order); a repeated link and
// a link to an unknown scene add nothing.
APP_EXPORT FcExportSceneFolders fcBuildExportSceneFolders(const std::vector<FcSceneCluster>& scenes,
                                                          const std::vector<FcImageSceneLink>& links);
