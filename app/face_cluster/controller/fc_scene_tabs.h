// The scene tabs over a person's photos in a scene-split project: which scene groups hold some of the
// shown photos, and which photos each tab shows. Tab 0 is "all photos"; tab n is the n-th scene tab.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "app_export.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_scene_cluster.h"

using FcSceneImageIds = std::map<std::int64_t, std::set<std::int64_t>>;

struct APP_EXPORT FcSceneTabInput {
  const std::vector<FcSceneCluster>& scenes;
  const FcSceneImageIds& imageIdsByScene;
  const std::vector<ImageModel>& images;
};

// The scene groups, in their order, that share at least one photo with the images; a group missing from
// the map is left out.
APP_EXPORT std::vector<FcSceneCluster> fcPersonSceneTabs(const FcSceneTabInput& input);
// The images on tab `tabIndex` (all of them on tab 0 or a tab that does not exist).
APP_EXPORT std::vector<ImageModel> fcImagesOnSceneTab(const FcSceneTabInput& input, int tabIndex);
// How many of the images tab `tabIndex` shows: all on tab 0, none on a tab that does not exist.
APP_EXPORT int fcSceneTabImageCount(const FcSceneTabInput& input, int tabIndex);
