#include "face_cluster/controller/fc_scene_tabs.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {
bool sharesAnImage(const std::set<std::int64_t>& ids, const std::vector<ImageModel>& images) {
  return std::any_of(images.begin(), images.end(), [&ids](const ImageModel& image) { return ids.contains(image.id); });
}

// The photo ids of the scene group behind tab `tabIndex` (from 1); none when the tab does not exist, an
// empty set when its group has no photos recorded.
std::optional<std::set<std::int64_t>> tabImageIds(const FcSceneTabInput& input, int tabIndex) {
  const std::vector<FcSceneCluster> tabs = fcPersonSceneTabs(input);
  if (tabIndex < 1 || tabIndex > static_cast<int>(tabs.size())) return std::nullopt;
  const auto found = input.imageIdsByScene.find(tabs[static_cast<std::size_t>(tabIndex - 1)].id);
  if (found == input.imageIdsByScene.end()) return std::set<std::int64_t>{};
  return found->second;
}
}  // namespace

std::vector<FcSceneCluster> fcPersonSceneTabs(const FcSceneTabInput& input) {
  std::vector<FcSceneCluster> tabs;
  if (input.scenes.empty() || input.images.empty()) return tabs;
  for (const FcSceneCluster& scene : input.scenes) {
    const auto found = input.imageIdsByScene.find(scene.id);
    if (found != input.imageIdsByScene.end() && sharesAnImage(found->second, input.images)) tabs.push_back(scene);
  }
  return tabs;
}

std::vector<ImageModel> fcImagesOnSceneTab(const FcSceneTabInput& input, int tabIndex) {
  const std::optional<std::set<std::int64_t>> ids = tabImageIds(input, tabIndex);
  if (!ids) return input.images;
  std::vector<ImageModel> shown;
  std::copy_if(input.images.begin(), input.images.end(), std::back_inserter(shown),
               [&ids](const ImageModel& image) { return ids->contains(image.id); });
  return shown;
}

int fcSceneTabImageCount(const FcSceneTabInput& input, int tabIndex) {
  if (tabIndex == 0) return static_cast<int>(input.images.size());
  const std::optional<std::set<std::int64_t>> ids = tabImageIds(input, tabIndex);
  if (!ids) return 0;
  return static_cast<int>(std::count_if(input.images.begin(), input.images.end(),
                                        [&ids](const ImageModel& image) { return ids->contains(image.id); }));
}
