/*
 * Drives the scene editor against a project whose groups and photos are written straight to the
 * database. SetUp() creates the project and records its announcements in arrival order, and
 * openEditor() starts the dialog's coroutine, keeps it in `_editing` and waits until the content
 * has settled. Tests then act on `editor`, using run() for a task they hold and awaitBar() for
 * work started in the background. The dialog helpers skip the editor itself, so a confirmation can
 * be answered while the editor stays open. TearDown() closes the editor and awaits its coroutine
 * before the base fixture goes.
 */
#include "face_cluster_scenes/scene_editor_fixture.h"

#include <QLabel>

namespace fc_scenes_test {

void SceneEditorTest::SetUp() {
  SceneSplitTest::SetUp();
  projectId = addProject(QStringLiteral("编辑"));
  for (const char* name : {"fc_project_updated", "fc_project_cover_updated", "fc_images_deleted"}) {
    const QString event = QString::fromLatin1(name);
    // The name is captured by value because the loop's variable is gone when the event fires. The
    // id check runs on each announcement, so an event for another project fails the test.
    _subscriptions.push_back(events.on(event, [this, event](const QVariant& id) {
      EXPECT_EQ(id.toLongLong(), projectId);
      _announced.push_back(event);
    }));
  }
}

void SceneEditorTest::TearDown() {
  // The route is finished first because the task awaited next belongs to the open dialog.
  // `_opened` keeps a test that never opened the editor from awaiting an empty task.
  if (editor != nullptr && DialogRoute::of(editor) != nullptr) DialogRoute::finishOf(editor);
  if (_opened) await(std::move(_editing));
  SceneSplitTest::TearDown();
}

std::int64_t SceneEditorTest::addGroup(const QString& name, std::int64_t sortOrder, int photoCount) {
  const std::int64_t scene = addScene(projectId, name, sortOrder);
  for (int i = 0; i < photoCount; ++i) {
    // The running total keeps paths distinct across groups: a group of 2 followed by a group of 1
    // gives 0.jpg, 1.jpg and 2.jpg.
    const std::int64_t photo = addImage(projectId, QStringLiteral("/e/%1.jpg").arg(photoIds.size()));
    photoIds.push_back(photo);
    link(photo, scene);
  }
  return scene;
}

// The result follows the order in which addGroup() added the photos, not the order of linking.
std::vector<std::int64_t> SceneEditorTest::groupPhotos(std::int64_t sceneId) {
  std::vector<std::int64_t> ids;
  for (const std::int64_t photo : photoIds) {
    if (queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_image_scenes WHERE image_id = %1 AND scene_cluster_id = %2")
                     .arg(photo)
                     .arg(sceneId)) == 1) {
      ids.push_back(photo);
    }
  }
  return ids;
}

FcEditScenesDialog* SceneEditorTest::openEditor(FcEditScenesDialog::ResplitAction onResplit) {
  FcEditScenesContext context{database(), events, view, clock()};
  _editing = FcEditScenesDialog::show(window.get(), context, projectId, std::move(onResplit));
  _opened = true;
  editor = openContent<FcEditScenesDialog>();
  // ASSERT_NE cannot be used in a function that returns a value, hence the explicit null check
  // before settling.
  EXPECT_NE(editor, nullptr);
  if (editor != nullptr) settleEditor();
  return editor;
}

void SceneEditorTest::settleEditor() {
  // A load error also ends the wait, so a failed load does not run into the timeout message.
  pumpUntil([&] { return (editor->sceneRows() || editor->loadError()) && !editor->isLoadingImages(); },
            "the editor did not settle");
  QCoreApplication::sendPostedEvents();
}

void SceneEditorTest::run(QCoro::Task<> task) {
  await(std::move(task));
  settleEditor();
}

void SceneEditorTest::awaitBar(const char* what) {
  // Any bar already recorded ends this wait at once, so it suits the first bar of a test.
  pumpUntil([&] { return !view.bars.empty(); }, what);
  settleEditor();
}

namespace {

QWidget* topDialogContent(QWidget* window) {
  QWidget* top = nullptr;
  for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
    // The last match wins, since later children of a widget are stacked above earlier ones.
    // Finished routes are skipped because they can still be children of the window.
    if (!route->isFinished() && qobject_cast<FcEditScenesDialog*>(route->content()) == nullptr) top = route->content();
  }
  return top;
}

}  // namespace

void SceneEditorTest::pressInDialog(const QString& text) {
  pumpUntil([&] { return topDialogContent(window.get()) != nullptr; }, "no dialog opened");
  for (QPushButton* button : topDialogContent(window.get())->findChildren<QPushButton*>()) {
    if (button->text() == text) {
      QTest::mouseClick(button, Qt::LeftButton);
      // Return straight after the click: it may close the dialog, and the remaining buttons in the
      // list must not be touched then.
      return;
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString();
}

QString SceneEditorTest::dialogText() {
  pumpUntil([&] { return topDialogContent(window.get()) != nullptr; }, "no dialog opened");
  QStringList texts;
  for (QLabel* label : topDialogContent(window.get())->findChildren<QLabel*>()) {
    // The accessible name takes precedence over the label's text when one is set. The parts are
    // joined with '|', so callers look for a fragment within one label.
    texts.push_back(label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
  }
  return texts.join(u'|');
}

// The result is empty both before the rows are loaded and when the project has no groups.
std::vector<std::int64_t> SceneEditorTest::rowIds() const {
  std::vector<std::int64_t> ids;
  if (editor->sceneRows()) {
    for (const FcSceneClusterRow& row : *editor->sceneRows()) ids.push_back(row.scene.id);
  }
  return ids;
}

}  // namespace fc_scenes_test
