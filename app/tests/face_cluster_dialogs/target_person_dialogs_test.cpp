// The target-person dialogs: the import dialog's choice and its hand-over to the import, and the list
// with its modes, tabs, deletions, renames, the start of a run and the jump to a matched person.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster_dialogs/fc_dialogs_fixture.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/page/component/import_target_person_dialog.h"
#include "face_cluster/page/component/start_clustering_confirm_dialog.h"
#include "face_cluster/page/component/target_person_list_dialog.h"
#include "face_cluster/page/component/target_person_tile.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"

namespace fc_dialogs_test {
namespace {

// One hand-over from the import dialog: the picked paths and whether they were declared as photos
// of a single person.
struct ImportChoice {
  QStringList paths;
  bool single = true;
};

// Replaces the import with a callback that fills `imports`, so the dialog's choice can be checked
// without a controller; tests that need the real hand-over open the dialog through the page
// functions instead.
class ImportDialogTest : public DialogsTest {
 protected:
  ImportTargetPersonDialog* openDialog() {
    auto onImport = [this](QStringList paths, bool single) { imports.push_back({paths, single}); };
    DialogRoute::open(window.get(), std::make_unique<ImportTargetPersonDialog>(services().pickers, onImport));
    settle();
    return topDialog<ImportTargetPersonDialog>();
  }
  // The files must be set before the click, because the picker answers from them. An empty list
  // stands for a pick that returned nothing.
  void pick(ImportTargetPersonDialog& dialog, QStringList files) {
    pickedFiles = std::move(files);
    dialog.pickButton()->click();
    settle();
  }
  std::vector<ImportChoice> imports;
};

// Goes through an empty pick, a pick of two photos and another empty one. The first must not
// enable the confirm button, and the last must neither drop the two photos nor disable it again.
TEST_F(ImportDialogTest, ConfirmStaysDisabledUntilAPickReturnsPhotosAndAnEmptyPickKeepsThem) {
  ImportTargetPersonDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("导入目标人物"));
  EXPECT_EQ(dialog->pickButton()->text(), QStringLiteral("选择照片"));
  EXPECT_FALSE(dialog->selectionLabel()->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->singleButton()->isChecked());
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());

  pick(*dialog, {});
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());
  // Exactly one request has been made so far, by the empty pick above; it is the one whose file
  // types are compared.
  ASSERT_EQ(askedFileTypes.size(), 1U);
  EXPECT_EQ(askedFileTypes[0], (FilePickerTypeGroup{QStringLiteral("images"),
                                                     {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}));

  pick(*dialog, {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.png")});
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  EXPECT_TRUE(dialog->selectionLabel()->isVisibleTo(dialog));
  EXPECT_EQ(dialog->selectionLabel()->text(), QStringLiteral("已选择 2 张照片"));
  EXPECT_EQ(dialog->pickButton()->text(), QStringLiteral("重新选择照片"));

  pick(*dialog, {});
  EXPECT_EQ(dialog->selectedPaths(), (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.png")}));
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  // Picking alone never imports; the callback belongs to the confirm button.
  EXPECT_TRUE(imports.empty());
}

// The last clicked radio button decides the flag: group then single ends as single, just like the
// untouched default. Each case opens a new dialog, so no choice is carried over.
TEST_F(ImportDialogTest, ConfirmClosesAndHandsOverThePhotosWithThePhotoKind) {
  struct Case {
    const char* name;
    std::vector<const char*> clicks;  // radio buttons clicked in turn
    bool single;
  };
  const Case cases[] = {
      {"default", {}, true},
      {"group photos", {"合照"}, false},
      {"group then single", {"合照", "单人照"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries of the previous case have to go, otherwise the count of one below would fail from
    // the second case on.
    imports.clear();
    ImportTargetPersonDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    pick(*dialog, {QStringLiteral("/p/a.jpg")});
    for (const char* click : c.clicks) {
      (QString::fromUtf8(click) == QStringLiteral("合照") ? dialog->groupButton() : dialog->singleButton())->click();
    }
    // Checks the button's state before confirming, so a wrong flag can be told apart from a wrong
    // button.
    EXPECT_EQ(dialog->groupButton()->isChecked(), !c.single);
    clickTop(QStringLiteral("确定"));
    // The dialog closes itself on confirming; this also leaves the window empty for the next case.
    EXPECT_EQ(openRoutes().size(), 0U);
    ASSERT_EQ(imports.size(), 1U);
    EXPECT_EQ(imports[0].paths, QStringList{QStringLiteral("/p/a.jpg")});
    EXPECT_EQ(imports[0].single, c.single);
  }
}

// Takes the same route twice, first with the models missing and then with them ready. The refusal
// comes after confirming: the dialog opens and closes normally, and a notice replaces the progress
// dialog.
TEST_F(ImportDialogTest, ConfirmedChoiceReachesTheControllersImport) {
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  auto controller = openProject(projectId);
  pickedFiles = {QStringLiteral("/p/a.jpg")};

  modelsReady = false;
  openImportTargetPersonDialog(window.get(), controller.get(), services().pickers, {});
  pickAndConfirm();
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示 / 模型尚未初始化，请稍后再试")});
  EXPECT_EQ(openRoutes().size(), 0U);

  modelsReady = true;
  openImportTargetPersonDialog(window.get(), controller.get(), services().pickers, {});
  pickAndConfirm();
  EXPECT_TRUE(controller->targetImport().isRunning());
  EXPECT_EQ(openCount<TargetPersonImportProgressDialog>(), 1);
  // The import waits for its dialog to settle; the page goes away meanwhile and the import stops there.
  controller.reset();
  // Lets the delayed step of the import come due after its controller is destroyed. The step has
  // to end quietly instead of reaching into the destroyed object.
  clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
}

// The real import is still waiting on the test clock, so the test sends the closing report itself.
// That report, with its running flag off, has to close the progress dialog and bring up the list.
TEST_F(ImportDialogTest, FromThePageAFinishedImportOpensTheList) {
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  auto controller = openProject(projectId);
  pickedFiles = {QStringLiteral("/p/a.jpg")};
  openTargetPersonImportFromPage(window.get(), controller.get(), services());
  pickAndConfirm();
  ASSERT_EQ(openCount<TargetPersonImportProgressDialog>(), 1);
  // The list must not open before the import has ended, otherwise the check after the event would
  // prove nothing.
  EXPECT_EQ(openCount<TargetPersonListDialog>(), 0);

  // The import's last report, as a finished import sends it.
  events.emit(QStringLiteral("fc_target_person_import_progress"),
              QVariant::fromValue(FcTargetPersonImportProgressEvent{projectId, 1, QStringLiteral("完成！"), false}));
  settle();
  EXPECT_EQ(openCount<TargetPersonImportProgressDialog>(), 0);
  EXPECT_EQ(openCount<TargetPersonListDialog>(), 1);
  controller.reset();
  clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
}

// Opens the list through the same function as the page and collects events as text. Loading hangs
// on the test clock, so a test can look at the loading state or step past it.
class ListDialogTest : public DialogsTest {
 protected:
  // Leaves the clock alone, so the list that comes back is still loading. A missing list is
  // reported here and returned as null, and callers have to check for it.
  TargetPersonListDialog* openList(FcProjectDetailController& controller, FcDialogServices dialogServices) {
    openTargetPersonListDialog(window.get(), &controller, std::move(dialogServices));
    settle();
    TargetPersonListDialog* list = topDialog<TargetPersonListDialog>();
    EXPECT_NE(list, nullptr);
    return list;
  }
  TargetPersonListDialog* openLoadedList(FcProjectDetailController& controller) {
    return openLoadedList(controller, services());
  }
  TargetPersonListDialog* openLoadedList(FcProjectDetailController& controller, FcDialogServices dialogServices) {
    TargetPersonListDialog* list = openList(controller, std::move(dialogServices));
    if (list == nullptr) return nullptr;
    // The list waits this long before it loads. Without the step the clock stands still and
    // isLoading() would not change.
    clock()->advanceBy(TargetPersonListDialog::kLoadDelayMs);
    EXPECT_TRUE(settleUntil([list] { return !list->isLoading(); }));
    return list;
  }
  // A person without a name appears as an empty string, so the result has as many entries as there
  // are persons.
  static QStringList names(const std::vector<TargetPersonModel>& persons) {
    QStringList result;
    for (const TargetPersonModel& person : persons) result << person.name.value_or(QString());
    return result;
  }
  // Keeps the order in which the events arrived and leaves out those with other names.
  std::vector<QString> announced(const QString& eventName) {
    std::vector<QString> seen;
    for (const auto& [name, value] : emitted) {
      if (name == eventName) seen.push_back(value);
    }
    return seen;
  }
  // Has to be called before the action under test, since earlier events are not replayed. The
  // handler captures the event name by value because it outlives this call.
  void recordEvents(const QString& eventName) {
    subscriptions.push_back(events.on(eventName, [this, eventName](const QVariant& value) {
      // A map is flattened to id=name, so cluster 12 renamed to 老王 is kept as "12=老王" and a
      // removed name as "12=". Other payloads, such as a project id, are kept as their plain text.
      emitted.emplace_back(eventName, value.typeId() == QMetaType::QVariantMap
                                          ? value.toMap().value(QStringLiteral("clusterId")).toString() + u'=' +
                                                value.toMap().value(QStringLiteral("newName")).toString()
                                          : value.toString());
    }));
  }

  std::vector<std::pair<QString, QString>> emitted;
  // Declared after `emitted` so that it is destroyed first: no handler can then write into a list
  // that is already gone.
  std::vector<EventSubscription> subscriptions;
};

// Checks the list on both sides of the load delay. The buttons for clearing, importing again and
// starting make no sense without persons and stay hidden, as does the tab row.
TEST_F(ListDialogTest, AProjectWithoutTargetPersonsShowsARingWhileLoadingThenTheEmptyText) {
  auto controller = openProject(project(QStringLiteral("P"), false));
  TargetPersonListDialog* list = openList(*controller, services());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isLoading());
  EXPECT_TRUE(list->showsProgressRing());
  clock()->advanceBy(TargetPersonListDialog::kLoadDelayMs);
  ASSERT_TRUE(settleUntil([list] { return !list->isLoading(); }));
  EXPECT_EQ(list->countLabel()->text(), QStringLiteral("共 0 个"));
  EXPECT_TRUE(list->showsEmptyText());
  EXPECT_EQ(list->emptyLabel()->text(), QStringLiteral("暂无目标人物"));
  for (QPushButton* button : {list->clearAllButton(), list->reimportButton(), list->startButton()}) {
    EXPECT_FALSE(button->isVisibleTo(list)) << button->text().toStdString();
  }
  EXPECT_FALSE(list->tabRow()->isVisibleTo(list));

  // The close button has no accessor of its own here and is found by its sign; the null check
  // keeps a changed sign from crashing the test.
  QAbstractButton* close = topButton(QStringLiteral("✕"));
  ASSERT_NE(close, nullptr);
  close->click();
  settle();
  EXPECT_TRUE(openRoutes().empty());
}

// Covers the list of a project that has not been clustered: tiles in the order of import, no
// badge, no jump on click, and a delete button on each until a run begins.
TEST_F(ListDialogTest, BeforeClusteringTilesAreSquareAndDeletableUntilARunStarts) {
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  addTargetPerson(projectId, QStringLiteral("甲"), 1);
  addTargetPerson(projectId, QStringLiteral("乙"), 2);
  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(names(list->displayedPersons()), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
  EXPECT_FALSE(list->tabRow()->isVisibleTo(list));
  ASSERT_EQ(list->tiles().size(), 2U);
  for (FcTargetPersonTile* tile : list->tiles()) {
    // Guards the comparison below, which tiles without a layout, zero by zero, would also pass.
    EXPECT_GT(tile->width(), 100);
    EXPECT_EQ(tile->width(), tile->height());
    ASSERT_NE(tile->deleteButton(), nullptr);
    EXPECT_EQ(tile->badge(), nullptr);
    EXPECT_FALSE(tile->isClickable());
  }
  for (QPushButton* button : {list->clearAllButton(), list->reimportButton(), list->startButton()}) {
    EXPECT_TRUE(button->isVisibleTo(list)) << button->text().toStdString();
  }

  // The pointers are compared, not the contents: rebuilding equal tiles would fail here. A notice
  // from the controller may come often, and tiles that show the same thing have to survive it.
  const std::vector<FcTargetPersonTile*> built = list->tiles();
  Q_EMIT controller->changed();  // a notice that changes nothing the tiles show keeps them
  settle();
  EXPECT_EQ(list->tiles(), built);

  const auto running = controller->run(fc_detail_test::Flow::Clustering);
  // The list learns of the run through this signal, so it is sent after the run was started.
  Q_EMIT controller->changed();
  settle();
  for (QPushButton* button : {list->clearAllButton(), list->reimportButton(), list->startButton()}) {
    EXPECT_FALSE(button->isVisibleTo(list)) << button->text().toStdString();
  }
  // The tiles are fetched again because losing the delete button may have replaced them; the
  // pointers kept in `built` must not be used from here on.
  for (FcTargetPersonTile* tile : list->tiles()) EXPECT_EQ(tile->deleteButton(), nullptr);
}

// Three target persons whose order of import, 少 多 无, differs from the order by matched photos, 多
// with 7, 少 with 3, 无 without a match. The matched cluster of 少 has a name of its own, that of 多
// has none.
class ClusteredListTest : public ListDialogTest {
 protected:
  // The target persons are added before the clusters, because each cluster is given the id of the
  // person it matches.
  void SetUp() override {
    ListDialogTest::SetUp();
    projectId = project(QStringLiteral("P"), true);
    less = addTargetPerson(projectId, QStringLiteral("少"), 1);
    more = addTargetPerson(projectId, QStringLiteral("多"), 2);
    none = addTargetPerson(projectId, QStringLiteral("无"), 3);
    lessCluster = addCluster(projectId, 3, false, less, QStringLiteral("小张"));
    moreCluster = addCluster(projectId, 7, false, more);
  }
  std::int64_t projectId = 0;
  std::int64_t less = 0;
  std::int64_t more = 0;
  std::int64_t none = 0;
  std::int64_t lessCluster = 0;
  std::int64_t moreCluster = 0;
};

// Visits the three tabs in turn. The counts on the chips add up, 2 matched and 1 unmatched out of
// 3, and the order by photos holds both in the full list and in the matched tab.
TEST_F(ClusteredListTest, TabsSplitMatchedFromUnmatchedMostMatchedPhotosFirst) {
  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->tabRow()->isVisibleTo(list));
  EXPECT_EQ(list->tabChip(TargetPersonListDialog::kAll)->text(), QStringLiteral("全部 3"));
  EXPECT_EQ(list->tabChip(TargetPersonListDialog::kMatched)->text(), QStringLiteral("已匹配 2"));
  EXPECT_EQ(list->tabChip(TargetPersonListDialog::kUnmatched)->text(), QStringLiteral("未匹配 1"));
  EXPECT_EQ(names(list->displayedPersons()), (QStringList{QStringLiteral("多"), QStringLiteral("少"), QStringLiteral("无")}));
  EXPECT_FALSE(list->clearAllButton()->isVisibleTo(list));

  list->tabChip(TargetPersonListDialog::kMatched)->click();
  settle();
  EXPECT_EQ(list->currentTab(), TargetPersonListDialog::kMatched);
  // The selected chip is marked by a dynamic property, so both chips are checked: the new one has
  // to gain the mark and the old one to lose it.
  EXPECT_TRUE(list->tabChip(TargetPersonListDialog::kMatched)->property("current").toBool());
  EXPECT_FALSE(list->tabChip(TargetPersonListDialog::kAll)->property("current").toBool());
  EXPECT_EQ(names(list->displayedPersons()), (QStringList{QStringLiteral("多"), QStringLiteral("少")}));
  // An ASSERT, because the lines below index into the tiles.
  ASSERT_EQ(list->tiles().size(), 2U);
  EXPECT_EQ(list->tiles()[0]->badge()->text(), QStringLiteral("7 张照片"));
  EXPECT_EQ(list->tiles()[1]->badge()->text(), QStringLiteral("3 张照片"));
  auto* nameLine = qobject_cast<EditableClusterNameWidget*>(list->tiles()[1]->nameLine());
  ASSERT_NE(nameLine, nullptr);
  // The line shows the name of the matched cluster, 小张, and not that of the target person, 少.
  EXPECT_EQ(nameLine->text(), QStringLiteral("小张"));
  for (FcTargetPersonTile* tile : list->tiles()) {
    EXPECT_EQ(tile->deleteButton(), nullptr);
    EXPECT_TRUE(tile->isClickable());
    // Width and height are whole pixels, so the ratio can miss the exact value slightly; hence the
    // tolerance.
    EXPECT_NEAR(static_cast<double>(tile->width()) / tile->height(), TargetPersonListDialog::kClusteredTileAspect, 0.01);
  }

  list->tabChip(TargetPersonListDialog::kUnmatched)->click();
  settle();
  ASSERT_EQ(list->tiles().size(), 1U);
  ASSERT_NE(list->tiles()[0]->unmatchedLabel(), nullptr);
  EXPECT_EQ(list->tiles()[0]->unmatchedLabel()->text(), QStringLiteral("未匹配"));
  // Without a match there is no person to go to, so the tile takes no click.
  EXPECT_FALSE(list->tiles()[0]->isClickable());
}

// Swaps the name line for a plain label through the services, which hands the test the rename
// action without going through an editor. The database and the announced event are then checked
// for a new name and for a removed one.
TEST_F(ClusteredListTest, TheNameLineRenamesThePersonAndAnnouncesIt) {
  recordEvents(QStringLiteral("fc_cluster_renamed"));
  auto controller = openProject(projectId);
  std::vector<std::pair<std::int64_t, std::optional<QString>>> lines;
  FcRenamePerson rename;
  FcDialogServices dialogServices = services();
  // Called once for each matched person, in the order of the tiles. The lambda refers to locals of
  // this test, so the list must not build further lines after the test has returned.
  dialogServices.makeNameLine = [&](std::int64_t clusterId, std::optional<QString> name, FcRenamePerson action, int fontSize) {
    EXPECT_EQ(fontSize, 11);
    lines.emplace_back(clusterId, name);
    // Each line overwrites the one before, so the last action is kept. It serves both renames
    // below because the cluster id is an argument of the action.
    rename = action;
    return std::make_unique<QLabel>();
  };
  TargetPersonListDialog* list = openLoadedList(*controller, dialogServices);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(lines, (std::vector<std::pair<std::int64_t, std::optional<QString>>>{{moreCluster, std::nullopt},
                                                                                  {lessCluster, QStringLiteral("小张")}}));
  ASSERT_TRUE(rename);
  await(rename(moreCluster, QStringLiteral("老王")));
  // Passing no name clears it: the column becomes NULL, not an empty text, and the event carries
  // an empty new name.
  await(rename(lessCluster, std::nullopt));
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(moreCluster)), QStringLiteral("老王"));
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(lessCluster)), std::nullopt);
  EXPECT_EQ(announced(QStringLiteral("fc_cluster_renamed")),
            (std::vector<QString>{QStringLiteral("%1=老王").arg(moreCluster), QStringLiteral("%1=").arg(lessCluster)}));
  // A successful rename is silent; a bar here would be a reported failure.
  EXPECT_TRUE(view.bars.empty());
}

// The clustered view starts on the person with 7 photos, and the test jumps to the one with 3, so
// a jump that did nothing could not pass.
TEST_F(ClusteredListTest, AMatchedPersonLeadsToItsPersonInTheClusteredView) {
  Project clustered;
  clustered.id = projectId;
  clustered.isClustered = true;
  // Registered under the project's tag, which is how the jump finds the view. The local name hides
  // the fixture's `view`, so the bars are reached through `this` at the end.
  auto* view = registry->put(std::make_unique<FcClusteredController>(clustered, database(), events, clock()),
                             controllerTag(projectId));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(settleUntil([view] { return !view->isLoading() && !view->isLoadingImages(); }));
  ASSERT_EQ(view->lastSelectedClusterId(), moreCluster);  // the largest person comes first

  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller);
  ASSERT_NE(list, nullptr);
  // The order is 多, 少, 无, so index 1 is the person whose cluster is named.
  ASSERT_EQ(list->tiles().size(), 3U);
  QTest::mouseClick(list->tiles()[1], Qt::LeftButton);  // 少, matched by 小张
  settle();
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("前往该人物")));
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("是否前往查看\"小张\"的图片？")));
  clickTop(QStringLiteral("前往"));
  // The jump makes the view load the images of the new person; the selection is read once that has
  // ended.
  ASSERT_TRUE(settleUntil([view] { return !view->isLoadingImages(); }));
  EXPECT_EQ(openRoutes().size(), 0U);
  EXPECT_EQ(view->lastSelectedClusterId(), lessCluster);
  // The jump replaces the selection: the person selected before must not stay in it.
  EXPECT_EQ(view->selectedClusterIds().size(), 1U);
  EXPECT_TRUE(this->view.bars.empty());
}

// Here no clustered view is registered. The question is asked all the same, with the cluster's id
// in place of a name, and the failure shows up after the user has agreed to go.
TEST_F(ClusteredListTest, AnUnnamedMatchedPersonIsOfferedByItsIdAndAMissingViewIsReported) {
  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list->tiles()[0], Qt::LeftButton);  // 多, matched by an unnamed person
  settle();
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("是否前往查看\"人物 #%1\"的图片？").arg(moreCluster)));
  clickTop(QStringLiteral("前往"));
  // The error may come later than the click, so the test waits for the bar and not for a fixed
  // time.
  ASSERT_TRUE(settleUntil([this] { return !view.bars.empty(); }));
  EXPECT_EQ(openRoutes().size(), 0U);
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("跳转失败 / 找不到对应的人物")});
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
}

// Follows one deletion from the question to the database, the list, the event and the controller's
// count.
TEST_F(ListDialogTest, DeletingOnePersonReloadsTheListAndTheProjectsCount) {
  recordEvents(QStringLiteral("fc_target_persons_updated"));
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  const std::int64_t first = addTargetPerson(projectId, QStringLiteral("甲"), 1);
  addTargetPerson(projectId, QStringLiteral("乙"), 2);
  auto controller = openProject(projectId);
  ASSERT_EQ(controller->targetPersonCount(), 2);
  TargetPersonListDialog* list = openLoadedList(*controller);
  ASSERT_NE(list, nullptr);

  list->tiles()[0]->deleteButton()->click();
  settle();
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("确认删除")));
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("确定要删除这个目标人物吗？删除后无法恢复。")));
  clickTop(QStringLiteral("删除"));
  // The bar serves as the sign that the deletion is through. The list is read right after it, so
  // the reload has to come before the notice.
  ASSERT_TRUE(settleUntil([this] { return !view.bars.empty(); }));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_persons WHERE id = %1").arg(first)), 0);
  EXPECT_EQ(names(list->allPersons()), QStringList{QStringLiteral("乙")});
  EXPECT_EQ(list->countLabel()->text(), QStringLiteral("共 1 个"));
  // One deletion sends one event, and its payload is the project's id, not the person's.
  EXPECT_EQ(announced(QStringLiteral("fc_target_persons_updated")), std::vector<QString>{QString::number(projectId)});
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("删除成功 / 目标人物已删除")});
  // The controller updates its count on its own, possibly after the list, so this is waited for
  // separately.
  ASSERT_TRUE(settleUntil([&] { return controller->targetPersonCount() == 1; }));
}

// Runs the question twice, first refused and then accepted. The single event at the end covers
// both rounds, which shows that refusing announced nothing.
TEST_F(ListDialogTest, ClearingAllAsksFirstAndAnEmptyListHasNothingToClear) {
  recordEvents(QStringLiteral("fc_target_persons_updated"));
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  addTargetPerson(projectId, QStringLiteral("甲"), 1);
  addTargetPerson(projectId, QStringLiteral("乙"), 2);
  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller);
  ASSERT_NE(list, nullptr);

  list->clearAllButton()->click();
  settle();
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("确定要清空所有目标人物吗？此操作不可恢复。")));
  clickTop(QStringLiteral("取消"));
  // The refusal must leave both persons in place, otherwise the second round would have nothing to
  // clear.
  EXPECT_EQ(list->allPersons().size(), 2U);

  list->clearAllButton()->click();
  settle();
  clickTop(QStringLiteral("清空"));
  ASSERT_TRUE(settleUntil([this] { return !view.bars.empty(); }));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_persons")), 0);
  EXPECT_TRUE(list->showsEmptyText());
  // Once the list is empty the button goes away again, so clearing cannot be asked for a second
  // time.
  EXPECT_FALSE(list->clearAllButton()->isVisibleTo(list));
  EXPECT_EQ(announced(QStringLiteral("fc_target_persons_updated")), std::vector<QString>{QString::number(projectId)});
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("清空成功 / 所有目标人物已清空")});
}

// The import dialog lies on top of the list, and the same list object has to be back on top both
// after cancelling and after a finished import. Comparing the pointer rules out a second list
// opened in its place.
TEST_F(ListDialogTest, ReimportingKeepsTheListBelowAndReloadsItOnceTheImportFinished) {
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  addTargetPerson(projectId, QStringLiteral("甲"), 1);
  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller);
  ASSERT_NE(list, nullptr);
  pickedFiles = {QStringLiteral("/p/a.jpg")};

  list->reimportButton()->click();
  settle();
  ASSERT_NE(topDialog<ImportTargetPersonDialog>(), nullptr);
  EXPECT_EQ(openCount<TargetPersonListDialog>(), 1);
  clickTop(QStringLiteral("取消"));
  EXPECT_EQ(topDialog<TargetPersonListDialog>(), list);

  list->reimportButton()->click();
  pickAndConfirm();
  ASSERT_EQ(openCount<TargetPersonImportProgressDialog>(), 1);
  // Written before the closing event is sent, because the event is what makes the list read the
  // persons again. The real import is still held by the test clock and stores nothing.
  addTargetPerson(projectId, QStringLiteral("乙"), 2);  // what the import stored
  events.emit(QStringLiteral("fc_target_person_import_progress"),
              QVariant::fromValue(FcTargetPersonImportProgressEvent{projectId, 1, QStringLiteral("完成！"), false}));
  ASSERT_TRUE(settleUntil([list] { return list->allPersons().size() == 2; }));
  EXPECT_EQ(list->countLabel()->text(), QStringLiteral("共 2 个"));
  EXPECT_EQ(topDialog<TargetPersonListDialog>(), list);
  controller.reset();
  clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
}

// Lets a test answer the question about starting a run in advance, or use the app's own dialog by
// passing the plain services.
class StartFromListTest : public ListDialogTest {
 protected:
  // The replaced question reads `answer` when it is asked, so a test may set it before or after
  // this call as long as it does so before clicking start. An empty `answer` means the question is
  // left without confirming.
  FcDialogServices startServices() {
    FcDialogServices result = services();
    result.askStartClustering = [this](QWidget*, std::function<void(bool, double)> onConfirm) -> QCoro::Task<> {
      ++questions;
      if (answer) onConfirm(answer->first, answer->second);  // the question has closed itself by now
      co_return;
    };
    return result;
  }
  int questions = 0;
  std::optional<std::pair<bool, double>> answer;
};

// The check for photos comes before the question: the counter stays at 0 and the list stays open
// under the warning.
TEST_F(StartFromListTest, AProjectWhosePhotosAreAllRemovedIsNotOfferedARun) {
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  addImage(projectId, QStringLiteral("/p/a.jpg"), 0, 1);
  addTargetPerson(projectId, QStringLiteral("甲"), 1);
  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller, startServices());
  ASSERT_NE(list, nullptr);
  list->startButton()->click();
  ASSERT_TRUE(settleUntil([this] { return !view.bars.empty(); }));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示 / 没有待分片的照片")});
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(topDialog<TargetPersonListDialog>(), list);
}

// Watches the stack of dialogs through the start: list, then question above the list, then the
// progress dialog alone. The list must not close before the answer, and it must not be left below
// the progress dialog after it.
TEST_F(StartFromListTest, ConfirmingTheStartClosesTheListAndLeavesOneProgressDialog) {
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  addImage(projectId, QStringLiteral("/p/a.jpg"));
  addTargetPerson(projectId, QStringLiteral("甲"), 1);
  auto controller = openProject(projectId);
  TargetPersonListDialog* list = openLoadedList(*controller);  // the app's own start question
  ASSERT_NE(list, nullptr);
  list->startButton()->click();
  ASSERT_TRUE(settleUntil([this] { return topDialog<StartClusteringConfirmDialog>() != nullptr; }));
  EXPECT_EQ(openCount<TargetPersonListDialog>(), 1);  // the list stays below the question
  clickTop(QStringLiteral("立即分片"));
  ASSERT_TRUE(settleUntil([this] { return openCount<ClusterProgressDialog>() == 1; }));
  // One open route in all, which is the progress dialog counted above; neither the question nor
  // the list may remain.
  EXPECT_EQ(openRoutes().size(), 1U);
  EXPECT_EQ(openCount<TargetPersonListDialog>(), 0);
  // The run waits for its dialog to settle; the page goes away meanwhile and the run stops there.
  controller.reset();
  // The delayed start comes due with its controller already destroyed and must stop without using
  // it.
  clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
}

// Makes the list and the database disagree to find out which of them decides the kind of run. The
// list still shows one person while the table is empty.
TEST_F(StartFromListTest, TheRunFollowsThePersonsTheListShowed) {
  const std::int64_t projectId = project(QStringLiteral("P"), false);
  addImage(projectId, QStringLiteral("/p/a.jpg"));
  const std::int64_t person = addTargetPerson(projectId, QStringLiteral("甲"), 1);
  auto controller = openProject(projectId);
  answer = std::make_pair(false, 0.1);
  TargetPersonListDialog* list = openLoadedList(*controller, startServices());
  ASSERT_NE(list, nullptr);
  // The person goes behind the list's back: the list still offers the start with the persons it shows.
  exec(QStringLiteral("DELETE FROM fc_target_persons WHERE id = %1").arg(person));
  // The deletion went straight to the table and sent no event, so the list has not reloaded and
  // its start button is still there.
  list->startButton()->click();
  ASSERT_TRUE(settleUntil([this] { return !view.bars.empty(); }));
  EXPECT_EQ(questions, 1);
  // The list held one person, so the run against target persons was asked for, and it found none.
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示 / 没有目标人物，请先导入目标人物")});
  // The run was refused before it began, so no progress dialog may be left behind.
  EXPECT_EQ(openCount<ClusterProgressDialog>(), 0);
}

}  // namespace
}  // namespace fc_dialogs_test
