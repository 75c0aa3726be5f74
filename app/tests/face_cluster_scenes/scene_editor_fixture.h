// The scene editor over the test database, opened in the test window: scene groups and photos written
// directly, the editor's state read back, and the buttons of the dialogs it opens pressed by text.
#pragma once

#include <QPushButton>

#include "face_cluster_scenes/scene_split_fixture.h"
#include "face_cluster/page/component/fc_scene_list_panel.h"
#include "face_cluster/page/component/fc_scene_photo_grid.h"

namespace fc_scenes_test {

class SceneEditorTest : public SceneSplitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A group at `sortOrder` linked to `photoCount` new photos; its id.
  std::int64_t addGroup(const QString& name, std::int64_t sortOrder, int photoCount);
  std::vector<std::int64_t> groupPhotos(std::int64_t sceneId);
  // Opens the editor and waits until the groups and the first group's photos are shown.
  FcEditScenesDialog* openEditor(FcEditScenesDialog::ResplitAction onResplit = {});
  void settleEditor();
  void run(QCoro::Task<> task);
  // Waits for the info bar that ends an operation started in the background, then for the editor.
  void awaitBar(const char* what);
  // Presses the button labelled `text` of the topmost open dialog other than the editor.
  void pressInDialog(const QString& text);
  // The body text of the topmost open dialog other than the editor.
  QString dialogText();
  std::vector<std::int64_t> rowIds() const;
  std::vector<QString> announcements() const { return _announced; }

  FcEditScenesDialog* editor = nullptr;
  std::int64_t projectId = 0;
  std::vector<std::int64_t> photoIds;  // every photo added, in order

 private:
  QCoro::Task<> _editing;
  bool _opened = false;
  std::vector<QString> _announced;
  std::vector<EventSubscription> _subscriptions;
};

}  // namespace fc_scenes_test
