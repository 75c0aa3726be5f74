// The export dialog and its person selector: texts, hidden and disabled controls, the clamped minimum of
// group faces, the settings handed over, and the page's entry that starts the export behind its progress.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFileInfo>
#include <QTemporaryDir>

#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster_dialogs/fc_dialogs_fixture.h"
#include "face_cluster/page/component/fc_export_dialog.h"
#include "face_cluster/page/component/fc_export_dialog_rules.h"
#include "face_cluster/page/component/person_selector_dialog.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"

namespace fc_dialogs_test {
namespace {

using Mode = FcExportSettings::GroupPhotoMode;

// Each row pins one edge of the clamp. Text that is not a number, such as "" or "x", counts as the
// lower bound 2, leading zeros are dropped so "007" reads as 7, and "99" under a maximum of 4
// gives 4.
TEST(FcExportDialogRules, TypedMinimumIsANumberBetweenTwoAndTheMaximum) {
  struct Case {
    const char* text;
    std::int64_t maxFaces;
    std::int64_t expected;
  };
  // The row "5" with maximum 1 fixes which bound wins when they cross: the answer is 2, not 1. A
  // plain std::clamp has undefined behaviour for such bounds, so a rewrite has to keep this case.
  const Case cases[] = {{"0", 6, 2}, {"1", 6, 2}, {"", 6, 2},  {"x", 6, 2},  {"3", 6, 3},
                        {"6", 6, 6}, {"99", 4, 4}, {"5", 1, 2}, {"007", 9, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(fcMinGroupFacesFromText(QString::fromUtf8(c.text), c.maxFaces), c.expected) << c.text << " max " << c.maxFaces;
  }
}

// A slash in the project name must not open another folder level, so "A/B" becomes "A_B". A
// leading dot and a space turn into underscores as well, and a location ending in a slash does not
// produce a double one.
TEST(FcExportDialogRules, RootFolderIsTheSafeProjectNameUnderTheLocation) {
  EXPECT_EQ(fcExportRootFolder(QStringLiteral("/out"), QStringLiteral("A/B")), QStringLiteral("/out/A_B_人脸分片"));
  EXPECT_EQ(fcExportRootFolder(QStringLiteral("/out/"), QStringLiteral(".hid den")), QStringLiteral("/out/_hid_den_人脸分片"));
}

// Works on one project per test, named "A/B" so that the cleaned folder name differs from the
// project name. The dialog's callback appends to `confirmed`, which lets a test see both what was
// handed over and how often.
class ExportDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    projectId = project(QStringLiteral("A/B"), true);
  }

  // A person with one photo per entry of `facesPerPhoto`; the person has one face on each, the other faces
  // belong to nobody.
  std::int64_t addPerson(std::optional<QString> name, std::vector<int> facesPerPhoto, std::int64_t imageCount = 1) {
    // `imageCount` is stored as given and is independent of the photos added below: a person may
    // carry a count of 9 with a single photo row. The lists sort and label by this count, while
    // the face maximum comes from the photo rows.
    const std::int64_t person = addCluster(projectId, imageCount, false, std::nullopt, std::move(name));
    for (const int faces : facesPerPhoto) {
      // The path is made of the person's id and the face count, so two equal entries in
      // `facesPerPhoto` would yield the same path twice; callers pass different counts.
      const std::int64_t image = addImage(projectId, QStringLiteral("/missing/%1_%2.jpg").arg(person).arg(faces));
      addFace(image, person);
      // Starts at 1 because the person's own face is already in: an entry of 6 gives one face of
      // the person and five of nobody, an entry of 1 adds no other.
      for (int other = 1; other < faces; ++other) addFace(image);
    }
    return person;
  }

  // Fills in the fixture's project id, so tests leave it out of their inputs. The route takes
  // ownership of the dialog; the returned pointer only borrows it and is null when another kind of
  // dialog is on top.
  FcExportDialog* openDialog(FcExportDialogInputs inputs) {
    inputs.projectId = projectId;
    auto dialog = std::make_unique<FcExportDialog>(std::move(inputs), services(),
                                                   [this](FcExportSettings settings) { confirmed.push_back(settings); });
    DialogRoute::open(window.get(), std::move(dialog));
    settle();
    return topDialog<FcExportDialog>();
  }

  // The answer has to be in place before the click, because the click is what asks the picker. A
  // nullopt stands for a cancelled picker.
  void chooseFolder(FcExportDialog& dialog, std::optional<QString> folder) {
    pickedFolder = std::move(folder);
    dialog.chooseDirectoryButton()->click();
    settle();
  }

  // Types into the minimum box, then moves the focus away from it.
  void typeMinimum(FcExportDialog& dialog, const QString& text, bool leave) {
    QLineEdit* edit = dialog.minFacesEdit();
    edit->setFocus();
    edit->selectAll();
    // Backspace on the selected text empties the box, so an empty `text` leaves it empty. Sending
    // keys instead of calling setText makes the input pass through the editing path, including any
    // refusal of single characters.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    // Moving the focus to another control makes the edit lose it, and that is the moment the box
    // is rewritten with the stored value.
    if (leave) dialog.chooseDirectoryButton()->setFocus();
    settle();
  }

  // Opens the selector from the dialog, lets `choose` act on it and confirms.
  void selectPersons(FcExportDialog& dialog, const std::function<void(PersonSelectorDialog&)>& choose) {
    dialog.selectPersonsLink()->click();
    PersonSelectorDialog* selector = nullptr;
    // ASSERT_TRUE can stand here because the helper returns void. On a timeout it leaves the
    // helper only, so `choose` does not run and the calling test goes on to its own checks.
    ASSERT_TRUE(settleUntil([&] {
      selector = topDialog<PersonSelectorDialog>();
      return selector != nullptr && !selector->isLoading();
    }));
    choose(*selector);
    // The export dialog may still be working out the new face maximum when this returns; callers
    // wait for currentMaxFaceCount() before they look at values that depend on it.
    selector->confirmButton()->click();
    settle();
  }

  std::int64_t projectId = 0;
  std::vector<FcExportSettings> confirmed;
};

// Follows the defaults from an untouched dialog to the callback. The save location is the one
// thing a user must supply, so the confirm button is checked before and after each kind of picker
// answer.
TEST_F(ExportDialogTest, DefaultsAreHandedOverOnceALocationIsChosen) {
  FcExportDialog* dialog = openDialog({.personCount = 5, .projectName = QStringLiteral("A/B"), .maxFaceCount = 3});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->personCountLabel()->text(), QStringLiteral("共 5 个人物"));
  EXPECT_EQ(dialog->directoryLabel()->text(), QStringLiteral("未选择保存位置"));
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());
  EXPECT_TRUE(dialog->avatarsButton(true)->isChecked());
  EXPECT_TRUE(dialog->sizeButton(0)->isChecked());
  const std::pair<std::int64_t, const char*> sizes[] = {{0, "原图"}, {4000, "4000px"}, {2000, "2000px"}, {1000, "1000px"}};
  for (const auto& [size, label] : sizes) EXPECT_EQ(dialog->sizeButton(size)->text(), QString::fromUtf8(label)) << size;
  // isVisibleTo(dialog) asks whether the control would show if the dialog did, so the result does
  // not hang on the window being on screen. The inputs for automatic names and scene split are
  // left out here, and both controls stay away.
  EXPECT_FALSE(dialog->sceneRow()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->namedCoverCheck()->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->groupModeRow()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->minFacesRow()->isVisibleTo(dialog));

  // Neither a cancelled picker nor an empty path counts as a choice. The pick counter proves that
  // the picker was asked both times, so the missing selection is not just a click that did
  // nothing.
  chooseFolder(*dialog, std::nullopt);
  chooseFolder(*dialog, QString());
  EXPECT_EQ(folderPicks, 2);
  EXPECT_FALSE(dialog->selectedDir().has_value());
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());
  chooseFolder(*dialog, QStringLiteral("/exports"));
  chooseFolder(*dialog, std::nullopt);  // a cancelled picker keeps the choice
  EXPECT_EQ(dialog->selectedDir(), QStringLiteral("/exports"));
  EXPECT_EQ(dialog->directoryLabel()->toolTip(), QStringLiteral("/exports"));
  ASSERT_TRUE(dialog->confirmButton()->isEnabled());

  dialog->confirmButton()->click();
  settle();
  ASSERT_EQ(confirmed.size(), 1U);
  const FcExportSettings& settings = confirmed[0];
  // The settings carry the project's own folder below the chosen location, not the location
  // itself.
  EXPECT_EQ(settings.exportDir, QStringLiteral("/exports/A_B_人脸分片"));
  EXPECT_FALSE(settings.splitByScene);
  EXPECT_TRUE(settings.exportCovers);
  EXPECT_EQ(settings.groupPhotoMode, Mode::FollowPerson);
  // The minimum is handed over even though its row was hidden the whole time.
  EXPECT_EQ(settings.minGroupFaces, 2);
  EXPECT_EQ(settings.maxSize, 0);
  // An empty list means that the persons were never narrowed; the selector was not opened in this
  // test.
  EXPECT_TRUE(settings.clusterIds.empty());
  EXPECT_FALSE(settings.useNamedAvatarAsCover);
  EXPECT_EQ(topDialog<FcExportDialog>(), dialog);  // the page closes it
}

// The folder is chosen first so that confirming would have been possible; the empty `confirmed`
// therefore shows that cancelling itself hands nothing over.
TEST_F(ExportDialogTest, CancelClosesWithoutHandingAnythingOver) {
  FcExportDialog* dialog = openDialog({.personCount = 1, .projectName = QStringLiteral("P"), .maxFaceCount = 1});
  ASSERT_NE(dialog, nullptr);
  chooseFolder(*dialog, QStringLiteral("/exports"));
  clickTop(QStringLiteral("取消"));
  EXPECT_TRUE(openRoutes().empty());
  EXPECT_TRUE(confirmed.empty());
}

TEST_F(ExportDialogTest, EveryChoiceIsHandedOverAsItStandsAlsoWhenItsControlIsHidden) {
  FcExportDialog* dialog = openDialog({.personCount = 2,
                                       .projectName = QStringLiteral("P"),
                                       .maxFaceCount = 4,
                                       .isFileNameAutoNamed = true,
                                       .isSceneSplit = true});
  ASSERT_NE(dialog, nullptr);
  chooseFolder(*dialog, QStringLiteral("/exports"));
  EXPECT_TRUE(dialog->sceneRow()->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->namedCoverCheck()->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->namedCoverCheck()->isChecked());

  // SeparateFolder has to be chosen before the minimum is typed, because the row holding the box
  // is hidden in the other mode.
  dialog->sceneButton(true)->click();
  dialog->groupModeButton(Mode::SeparateFolder)->click();
  EXPECT_TRUE(dialog->minFacesRow()->isVisibleTo(dialog));
  EXPECT_EQ(dialog->minFacesHint()->text(), QStringLiteral("(当前最大可选4人)"));
  typeMinimum(*dialog, QStringLiteral("3"), true);
  dialog->sizeButton(2000)->click();
  dialog->avatarsButton(false)->click();
  EXPECT_FALSE(dialog->namedCoverCheck()->isVisibleTo(dialog));
  dialog->confirmButton()->click();

  // No settle() is needed between the click and this check: the callback runs inside the click.
  ASSERT_EQ(confirmed.size(), 1U);
  const FcExportSettings& settings = confirmed[0];
  EXPECT_TRUE(settings.splitByScene);
  EXPECT_FALSE(settings.exportCovers);
  EXPECT_EQ(settings.groupPhotoMode, Mode::SeparateFolder);
  EXPECT_EQ(settings.minGroupFaces, 3);
  EXPECT_EQ(settings.maxSize, 2000);
  EXPECT_TRUE(settings.useNamedAvatarAsCover);  // its checkbox is hidden, its value stays
}

// Separates the stored value from the shown text. With a maximum of 4, typing "99" makes
// minGroupFaces() return 4 at once while the box still reads 99; when the focus leaves, the box
// changes to 4.
TEST_F(ExportDialogTest, TypedMinimumIsClampedAtOnceAndTheBoxShowsItWhenLeft) {
  struct Case {
    const char* typed;
    std::int64_t stored;
    const char* shownAfterLeaving;
  };
  const Case cases[] = {{"0", 2, "2"}, {"1", 2, "2"}, {"", 2, "2"}, {"99", 4, "4"}, {"3", 3, "3"}};
  FcExportDialog* dialog = openDialog({.personCount = 2, .projectName = QStringLiteral("P"), .maxFaceCount = 4});
  ASSERT_NE(dialog, nullptr);
  dialog->groupModeButton(Mode::SeparateFolder)->click();
  // The cases share one dialog, so each begins with the text the previous one left behind. This
  // works because typeMinimum() clears the box first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    typeMinimum(*dialog, QString::fromUtf8(c.typed), false);
    EXPECT_EQ(dialog->minGroupFaces(), c.stored);
    EXPECT_EQ(dialog->minFacesEdit()->text(), QString::fromUtf8(c.typed));  // left as typed while editing
    dialog->chooseDirectoryButton()->setFocus();
    settle();
    EXPECT_EQ(dialog->minFacesEdit()->text(), QString::fromUtf8(c.shownAfterLeaving));
  }
  // The helper has emptied the box before the letter arrives, so an empty text afterwards means
  // the letter was refused.
  typeMinimum(*dialog, QStringLiteral("a"), false);
  EXPECT_EQ(dialog->minFacesEdit()->text(), QString());  // digits only
}

// With at most one face in a photo there is no group photo to treat separately, and the lowest
// allowed minimum of 2 could not be met. Both rows go away and the default mode is exported.
TEST_F(ExportDialogTest, ASingleFaceProjectHidesTheGroupPhotoChoiceAndExportsInModeOne) {
  FcExportDialog* dialog = openDialog({.personCount = 1, .projectName = QStringLiteral("P"), .maxFaceCount = 1});
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->groupModeRow()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->minFacesRow()->isVisibleTo(dialog));
  chooseFolder(*dialog, QStringLiteral("/exports"));
  dialog->confirmButton()->click();
  ASSERT_EQ(confirmed.size(), 1U);
  EXPECT_EQ(confirmed[0].groupPhotoMode, Mode::FollowPerson);
}

// The largest photos hold 6, 3 and 1 faces. Narrowing to the trio lowers the maximum from 6 to 3
// and pulls the typed 5 down to 3; moving on to the solo person lowers the maximum to 1 and hides
// both group rows.
TEST_F(ExportDialogTest, ChoosingPersonsNarrowsTheFaceMaximumAndLowersTheMinimum) {
  const std::int64_t crowd = addPerson(QStringLiteral("群"), {6, 1}, 2);
  const std::int64_t trio = addPerson(QStringLiteral("三"), {3});
  const std::int64_t solo = addPerson(QStringLiteral("单"), {1});
  FcExportDialog* dialog = openDialog({.personCount = 3, .projectName = QStringLiteral("P"), .maxFaceCount = 6});
  ASSERT_NE(dialog, nullptr);
  chooseFolder(*dialog, QStringLiteral("/exports"));
  dialog->groupModeButton(Mode::SeparateFolder)->click();
  typeMinimum(*dialog, QStringLiteral("5"), true);
  ASSERT_EQ(dialog->minGroupFaces(), 5);

  selectPersons(*dialog, [&](PersonSelectorDialog& selector) {
    // The crowd comes first because of its count of 2; the other two share a count of 1 and stand
    // in the order they were added.
    EXPECT_EQ(selector.selectedIds(), (std::vector<std::int64_t>{crowd, trio, solo}));  // first opening: all
    selector.toggleSelection(crowd);
    selector.toggleSelection(solo);
  });
  // The maximum for the new choice arrives some time after the selector has closed, and the
  // lowered minimum depends on it, so the test waits for the value before checking the rest.
  ASSERT_TRUE(settleUntil([&] { return dialog->currentMaxFaceCount() == 3; }));
  EXPECT_EQ(dialog->selectedClusterIds(), (std::vector<std::int64_t>{trio}));
  EXPECT_EQ(dialog->personCountLabel()->text(), QStringLiteral("已选 1 / 3 个人物"));
  EXPECT_EQ(dialog->minGroupFaces(), 3);
  EXPECT_EQ(dialog->minFacesEdit()->text(), QStringLiteral("3"));

  selectPersons(*dialog, [&](PersonSelectorDialog& selector) {
    EXPECT_EQ(selector.selectedIds(), (std::vector<std::int64_t>{trio}));  // reopened with the choice
    selector.toggleSelection(trio);
    selector.toggleSelection(solo);
  });
  ASSERT_TRUE(settleUntil([&] { return dialog->currentMaxFaceCount() == 1; }));
  EXPECT_FALSE(dialog->groupModeRow()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->minFacesRow()->isVisibleTo(dialog));
  dialog->confirmButton()->click();
  ASSERT_EQ(confirmed.size(), 1U);
  EXPECT_EQ(confirmed[0].clusterIds, (std::vector<std::int64_t>{solo}));
  // Hiding the rows resets nothing: the mode chosen earlier and the minimum of 3 go out although
  // the maximum is now 1.
  EXPECT_EQ(confirmed[0].groupPhotoMode, Mode::SeparateFolder);
  EXPECT_EQ(confirmed[0].minGroupFaces, 3);
}

// Opens the selector directly instead of through the export dialog, and borrows the project and
// addPerson() from the base fixture.
class PersonSelectorTest : public ExportDialogTest {
 protected:
  // An empty `initial` leads to everyone being chosen, a filled one is taken as given. EXPECT is
  // used because a function with a return value cannot use ASSERT; after a timeout the result may
  // be null, so callers check it.
  PersonSelectorDialog* openSelector(std::vector<std::int64_t> initial) {
    auto selector = std::make_unique<PersonSelectorDialog>(projectId, std::move(initial), services());
    DialogRoute::open(window.get(), std::move(selector));
    PersonSelectorDialog* shown = nullptr;
    EXPECT_TRUE(settleUntil([&] {
      shown = topDialog<PersonSelectorDialog>();
      return shown != nullptr && !shown->isLoading();
    }));
    return shown;
  }
  static std::vector<std::int64_t> ids(const std::vector<ClusterModel>& persons) {
    std::vector<std::int64_t> result;
    for (const ClusterModel& person : persons) result.push_back(person.id);
    return result;
  }
};

// The suspected cluster has 50 photos and would lead the list if it were let in. The count shown
// for the first tile is the stored 9, not the single photo row behind it.
TEST_F(PersonSelectorTest, ListsConfirmedPersonsByPhotoCountAndNamesTheUnnamedById) {
  const std::int64_t few = addPerson(QStringLiteral("少"), {1}, 2);
  addCluster(projectId, 50, true);  // suspected: never listed
  const std::int64_t many = addPerson(std::nullopt, {1}, 9);
  PersonSelectorDialog* selector = openSelector({});
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(ids(selector->persons()), (std::vector<std::int64_t>{many, few}));
  ASSERT_EQ(selector->tiles().size(), 2U);
  EXPECT_EQ(selector->tiles()[0]->nameLabel()->text(), QStringLiteral("人物%1").arg(many));
  EXPECT_EQ(selector->tiles()[0]->countLabel()->text(), QStringLiteral("9"));
  EXPECT_EQ(selector->countLabel()->text(), QStringLiteral("已选 2 / 2"));
  EXPECT_TRUE(selector->isAllSelected());
  for (FcPersonSelectorTile* tile : selector->tiles()) EXPECT_TRUE(tile->isChosen());
}

TEST_F(PersonSelectorTest, AFailedLoadShowsNoPerson) {
  addPerson(QStringLiteral("甲"), {1}, 3);
  // Renaming the table makes the person query fail while the database stays open. The selector
  // must still leave its loading state, since openSelector() waits for that.
  exec(QStringLiteral("ALTER TABLE fc_clusters RENAME TO fc_clusters_away"));
  PersonSelectorDialog* selector = openSelector({});
  ASSERT_NE(selector, nullptr);
  EXPECT_TRUE(selector->persons().empty());
  EXPECT_TRUE(selector->showsEmptyText());
  EXPECT_EQ(selector->emptyLabel()->text(), QStringLiteral("暂无人物"));
  // An empty list does not count as fully selected, although no listed person is unselected.
  EXPECT_FALSE(selector->isAllSelected());
}

// The two orders contradict each other on purpose: `sure` has 1 photo and confidence 0.9, `unsure`
// has 5 photos and 0.2. The resulting order thus tells whether it came from the open view or from
// the photo counts.
TEST_F(PersonSelectorTest, WithTheClusteredViewOpenItsOrderIsKept) {
  const std::int64_t sure = addCluster(projectId, 1, false);
  const std::int64_t unsure = addCluster(projectId, 5, false);
  addFace(addImage(projectId, QStringLiteral("/p/1.jpg")), sure, 0.9);
  addFace(addImage(projectId, QStringLiteral("/p/2.jpg")), unsure, 0.2);
  Project clustered;
  clustered.id = projectId;
  clustered.isClustered = true;
  // The registry owns the controller, so this pointer is valid until remove() below. The local
  // `view` hides the fixture member of the same name.
  auto* view = registry->put(std::make_unique<FcClusteredController>(clustered, database(), events, clock()),
                             controllerTag(projectId));
  // Both loads have to finish first, so that the sort works on persons that are already there.
  ASSERT_TRUE(settleUntil([view] { return !view->isLoading() && !view->isLoadingImages(); }));
  view->setSort(ClusterSortType::confidence, ClusterSortOrder::descending);

  PersonSelectorDialog* selector = openSelector({});
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(ids(selector->persons()), (std::vector<std::int64_t>{sure, unsure}));
  // With the view's controller gone the selector has no order to follow and falls back to the
  // photo count. The old selector is closed before the next one opens, so that topDialog() cannot
  // find the wrong one.
  registry->remove<FcClusteredController>(controllerTag(projectId));
  DialogRoute::finishOf(selector);
  settle();
  selector = openSelector({});
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(ids(selector->persons()), (std::vector<std::int64_t>{unsure, sure}));
}

// Selecting all replaces the choice with the listed order, whatever was chosen before, and a
// second click empties it. Confirming nothing leaves the selector open with a warning, so an empty
// answer never reaches the caller this way.
TEST_F(PersonSelectorTest, SelectAllTogglesAndAnEmptyChoiceIsRefused) {
  const std::int64_t first = addPerson(QStringLiteral("甲"), {1}, 3);
  const std::int64_t second = addPerson(QStringLiteral("乙"), {1}, 2);
  PersonSelectorDialog* selector = openSelector({second});
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->selectedIds(), std::vector<std::int64_t>{second});
  EXPECT_FALSE(selector->isAllSelected());
  selector->selectAllButton()->click();
  EXPECT_EQ(selector->selectedIds(), (std::vector<std::int64_t>{first, second}));  // the listed persons, in order
  EXPECT_TRUE(selector->isAllSelected());
  selector->selectAllButton()->click();
  EXPECT_TRUE(selector->selectedIds().empty());
  EXPECT_EQ(selector->countLabel()->text(), QStringLiteral("已选 0 / 2"));

  selector->confirmButton()->click();
  settle();
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("至少需要选择一个人物"));
  EXPECT_EQ(view.bars[0].content, QString());
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(topDialog<PersonSelectorDialog>(), selector);
}

// Everyone is chosen at first, giving first, second. One click on the first tile leaves second,
// the next click appends first again, and the answer is second, first: the order of choosing, not
// that of the list.
TEST_F(PersonSelectorTest, AnswersWithTheIdsInTheOrderTheyWereChosen) {
  const std::int64_t first = addPerson(QStringLiteral("甲"), {1}, 3);
  const std::int64_t second = addPerson(QStringLiteral("乙"), {1}, 2);
  auto answer = std::make_shared<std::optional<std::vector<std::int64_t>>>();
  // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in the
  // coroutine's frame across the co_await, whereas captures live in the lambda object.
  auto showing = [](QWidget* context, std::int64_t project, FcDialogServices dialogServices,
                    std::shared_ptr<std::optional<std::vector<std::int64_t>>> into) -> QCoro::Task<> {
    *into = co_await PersonSelectorDialog::show(context, project, {}, std::move(dialogServices));
  };
  auto task = showing(window.get(), projectId, services(), answer);
  PersonSelectorDialog* selector = nullptr;
  ASSERT_TRUE(settleUntil([&] {
    selector = topDialog<PersonSelectorDialog>();
    return selector != nullptr && !selector->isLoading();
  }));
  QTest::mouseClick(selector->tiles()[0], Qt::LeftButton);
  QTest::mouseClick(selector->tiles()[0], Qt::LeftButton);
  EXPECT_TRUE(selector->tiles()[0]->isChosen());
  selector->confirmButton()->click();
  await(std::move(task));
  EXPECT_EQ(*answer, (std::vector<std::int64_t>{second, first}));

  *answer = std::vector<std::int64_t>{};
  task = showing(window.get(), projectId, services(), answer);
  // Waits for the dialog but not for its persons: cancelling does not depend on a finished load.
  ASSERT_TRUE(settleUntil([&] { return topDialog<PersonSelectorDialog>() != nullptr; }));
  topDialog<PersonSelectorDialog>()->cancelButton()->click();
  await(std::move(task));
  // The answer was preset to an empty list, so nullopt can only come from the cancelled dialog and
  // is distinct from choosing nobody.
  EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(ExportDialogTest, ThePageEntryWithoutPersonsShowsANoticeInstead) {
  addCluster(projectId, 4, true);  // only a suspected cluster
  auto controller = openProject(projectId);
  // The task is held and awaited later, which lets the test answer the notice while the entry is
  // still in flight.
  auto showing = showFcExportDialog(window.get(), controller.get(), services());
  ASSERT_TRUE(settleUntil([this] { return topRoute() != nullptr; }));
  EXPECT_EQ(topDialog<FcExportDialog>(), nullptr);
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("当前没有可导出的人物")));
  clickTop(QStringLiteral("确定"));
  await(std::move(showing));
  EXPECT_TRUE(openRoutes().empty());
}

// Runs the real path from the page to a folder on disk. The suspected cluster is there to show
// that it is not counted among the persons, and the temporary location is removed again when the
// test ends.
TEST_F(ExportDialogTest, ThePageEntryExportsIntoTheProjectFolderBehindTheProgressDialog) {
  addPerson(QStringLiteral("甲"), {2});
  addCluster(projectId, 1, true);
  QTemporaryDir location;
  ASSERT_TRUE(location.isValid());
  std::vector<FcExportProgressEvent> progress;
  // The handler writes to `progress` by reference. The vector is declared before the subscription,
  // so it is destroyed after it.
  auto subscription = events.on(QStringLiteral("fc_export_progress"), [&progress](const QVariant& value) {
    progress.push_back(value.value<FcExportProgressEvent>());
  });
  auto controller = openProject(projectId);
  await(showFcExportDialog(window.get(), controller.get(), services()));
  FcExportDialog* dialog = topDialog<FcExportDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->personCountLabel()->text(), QStringLiteral("共 1 个人物"));
  // The single photo has two faces, one of the person and one of nobody; both count towards the
  // maximum.
  EXPECT_EQ(dialog->currentMaxFaceCount(), 2);
  chooseFolder(*dialog, location.path());
  dialog->confirmButton()->click();
  // Checked before settle() on purpose: the progress dialog has to be there when the click
  // returns, while the export dialog may take until after settle() to close.
  EXPECT_EQ(openCount<ExportProgressDialog>(), 1);  // open before the export starts
  settle();
  EXPECT_EQ(openCount<FcExportDialog>(), 0);
  ASSERT_TRUE(settleUntil([&] { return !progress.empty() && !progress.back().isRunning; }));
  EXPECT_EQ(progress.front().message, QStringLiteral("准备开始导出..."));
  EXPECT_EQ(progress.back().message, QStringLiteral("导出完成"));
  // Comparing the whole list also shows that the folder was opened exactly once, and that it is
  // the project's folder and not the chosen location.
  EXPECT_EQ(backend->openedFolders, std::vector<QString>{location.filePath(QStringLiteral("A_B_人脸分片"))});
  EXPECT_TRUE(QFileInfo(location.filePath(QStringLiteral("A_B_人脸分片"))).isDir());
  EXPECT_EQ(openCount<ExportProgressDialog>(), 0);  // the last event closed it
}

}  // namespace
}  // namespace fc_dialogs_test
