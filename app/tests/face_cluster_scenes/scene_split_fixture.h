// A detail controller whose scene splits meet the fake engine, with model lookups the test controls: the
// test answers the options dialog with clicks, reads what the split sent, ends its stream, answers the
// fetch of the labels, and looks at the stored groups, the dialogs and the info bars.
#pragma once

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "face_cluster_flows/fc_clustering_fixture.h"
#include "face_cluster/page/component/fc_edit_scenes_dialog.h"
#include "face_cluster/page/component/fc_scene_split_confirm_dialog.h"
#include "face_cluster/page/fc_scene_split_progress_dialog.h"

namespace fc_scenes_test {

// Reaches the split's model lookups (through a pointer to the flow's member).
struct SplitFlowAccess : FcSceneSplitFlow {
  using FcSceneSplitFlow::_models;
};

struct SplitCall {
  std::size_t index = 0;
  std::string sceneModel;
  std::optional<std::string> saliencyModel;
  uint32_t mode = 0;
  double sensitivity = 0;
  std::vector<std::string> paths;
  int64_t port = 0;
};

// One stored group: name, sort order and linked photo ids (ascending).
struct StoredGroup {
  QString name;
  std::int64_t sortOrder = 0;
  std::vector<std::int64_t> imageIds;
  bool operator==(const StoredGroup&) const = default;
};

class SceneSplitTest : public fc_clustering_test::ClusteringTest {
 protected:
  std::unique_ptr<FcProjectDetailController> makeSplitController(std::int64_t projectId);

  // The open dialog route's content as T, or nullptr.
  template <class T>
  T* openContent() const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (route->isFinished()) continue;
      if (T* content = qobject_cast<T*>(route->content())) return content;
    }
    return nullptr;
  }
  template <class T>
  T* awaitContent(const char* what) {
    pumpUntil([&] { return openContent<T>() != nullptr; }, what);
    return openContent<T>();
  }

  // Waits for the options dialog and presses "开始拆分", after choosing `mode` when given.
  void startSplit(std::optional<FcSceneSplitMode> mode = std::nullopt);
  SplitCall awaitSplitCall();
  // Ends the engine's stream and answers the fetch of the labels.
  void finishSplit(const SplitCall& call, const std::vector<int32_t>& labels);
  void closeEditor();

  std::vector<StoredGroup> storedGroups(std::int64_t projectId);

  bool sceneModelFound = true;
};

}  // namespace fc_scenes_test
