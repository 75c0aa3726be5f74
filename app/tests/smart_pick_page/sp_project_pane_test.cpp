// The smart pick pane driven through its window: the header, the create dialog that makes a project with
// the default detection settings or those chosen in its form (checked before anything is created), cards
// with their counters and two-photo covers (the divider and the veil checked in pixels), deleting the last
// project from a card's menu, and the rail's index of the pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "main/home_pane_table.h"
#include "page/component/common/container_with_more.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/project_card/create_project_card.h"
#include "routes/service_registry.h"
#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"
#include "page/component/common/flat_triple_switch.h"
#include "photo_tools/pt_dialog_input.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/project_card/project_name_dialog.h"
#include "smart_pick/page/dialogs/sp_collapsible_settings.h"
#include "smart_pick/page/dialogs/sp_settings_form.h"
#include "smart_pick/page/pane/sp_home_pane.h"
#include "smart_pick/page/pane/sp_project_cover.h"
#include "smart_pick/page/pane/sp_project_pane.h"
#include "support/home_pane_probe.h"
#include "support/project_pane_probe.h"
#include "support/tool_project_fixture.h"
#include "utils/view_util.h"
#include "widgets_shared/recording_view_util.h"

namespace {

using test_support::clickThroughWindow;
using test_support::typeThroughWindow;

// One flat colour per picture lets the cover tests tell from a single pixel whether a photo is
// drawn at that point.
QImage photoImage(QColor colour) {
  QImage image(QSize(300, 200), QImage::Format_RGB32);
  // A QImage made from a size starts with uninitialised pixels, so it has to be filled before it
  // is saved or read.
  image.fill(colour);
  return image;
}

// The stored count and the list of paths can disagree, so each row feeds the same pair to both
// functions. With no path or a count of 0 the placeholder wins, whatever the other value says.
TEST(SpProjectCoverKinds, CountAndPathsChooseTheCoverAndTheVeil) {
  const std::vector<QString> none;
  const std::vector<QString> one{QStringLiteral("/a.jpg")};
  const std::vector<QString> two{QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")};
  struct Case {
    const char* what;
    // A reference to one of the three vectors above, which outlive the loop; a temporary list
    // written into a row would not be kept alive by it.
    const std::vector<QString>& paths;
    std::int64_t count;
    SpCoverKind kind;
    QString veil;
  };
  // With one path left the count still decides the shape: a count of 1 gives the single cover, a
  // count of 3 gives halves. The veil needs more than a large count: 5 with two paths reads 共5张,
  // while 3 with one path has no text.
  for (const Case& row : {
           Case{"no photos", none, 0, SpCoverKind::Placeholder, {}},
           Case{"a count of 3 whose photos are gone", none, 3, SpCoverKind::Placeholder, {}},
           Case{"paths but a count of 0", two, 0, SpCoverKind::Placeholder, {}},
           Case{"one photo", one, 1, SpCoverKind::Single, {}},
           Case{"two photos", two, 2, SpCoverKind::Halves, {}},
           Case{"five photos", two, 5, SpCoverKind::Halves, QStringLiteral("共5张")},
           Case{"a count of 3 with one path left", one, 3, SpCoverKind::Halves, {}},
       }) {
    EXPECT_EQ(spCoverKind(row.paths, row.count), row.kind) << row.what;
    EXPECT_EQ(spCoverVeilText(row.paths, row.count), row.veil) << row.what;
  }
}

// Tests store their projects through the repositories first and call showPane afterwards; until
// then `pane` is null. The empty-state tests skip the first step and start from a database without
// projects.
class SpProjectPaneTest : public test_support::ToolProjectFixture {
 protected:
  SpProjectPaneTest() : ToolProjectFixture("sp_projects") {}

  // The base is set up first because the repositories and the controller are built from its
  // database and clock. A fatal failure here makes googletest skip the test body.
  void SetUp() override {
    ToolProjectFixture::SetUp();
    ASSERT_TRUE(files.isValid());
    projects = std::make_unique<SpProjectRepository>(database(), clock());
    images = std::make_unique<SpImageRepository>(database(), clock());
    // The controller works on the same database as the two repositories, but they are not given
    // the event bus. Rows that a test writes through them reach the controller's list when
    // showPane loads it.
    controller = std::make_unique<SpProjectController>(
        SpProjectControllerDeps{.database = database(), .events = events, .clock = clock()});
    controller->onInit();
    window = test_support::openPaneHostWindow();
  }
  // The pane, window and controller are closed while the base fixture still holds the database and
  // can run tasks, so the base teardown comes last. `await` is a member function, hence the lambda
  // that hands it to the free helper.
  void TearDown() override {
    test_support::closePaneWorld(pane, window, controller, [this](QCoro::Task<> task) { await(std::move(task)); });
    ViewUtilLoading::releaseAll();
    ToolProjectFixture::TearDown();
  }

  // Loads the list and waits for the controller to be idle before the pane exists, so the pane
  // starts from settled data. The pane receives a raw controller pointer, so the controller has to
  // outlive it.
  void showPane() {
    await(controller->loadProjects());
    await(controller->idle());
    pane = test_support::showPaneIn<SpProjectPane>(
        window.get(), SpPaneDeps{.controller = controller.get(), .view = bars, .clock = clock(),
                                 .openHelpDocument = {}, .isTopmost = {}, .debugLog = {}});
  }
  void settle() { test_support::settlePosted(); }
  bool settleUntil(const std::function<bool()>& done) { return test_support::settleUntil(done); }
  // Index 0 holds the create card, so projects start at 1. The cast yields null for another kind
  // of widget and passes a null on, which lets waits poll `card(1) != nullptr` until the grid has
  // built it.
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }

  // Stores a project with one picture per colour and returns its id; an empty list gives a project
  // without photos. Files are named from the project name and the position, 两张0.png and 两张1.png
  // for two colours, so two projects of one name in a test would overwrite each other's pictures.
  std::int64_t projectWithPhotos(const QString& name, const std::vector<QColor>& colours) {
    clock()->advanceBy(1000);  // newer projects list first
    const std::int64_t id = await(projects->createProject(name, SpSmartPickSettings{}));
    QList<QVariantMap> rows;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const QString path = files.filePath(name + QString::number(i) + QStringLiteral(".png"));
      EXPECT_TRUE(photoImage(colours[i]).save(path));
      rows.append({{QStringLiteral("path"), path}});
    }
    await(images->batchInsertImages(rows, id));
    // Runs after the insert so that the project's stored figures take the new rows into account.
    await(projects->updateProjectStats(id));
    return id;
  }
  static QString labelText(const QWidget* root, const char* name) {
    const auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
  }
  // The cover as the user sees it, once its photos have faded in.
  QImage shownCover(ProjectCard* shown) {
    // A photo that failed to load also ends the wait, since it may never reach full opacity. A
    // cover without such widgets, like the placeholder, is grabbed at once.
    for (FadeInImageWidget* photo : shown->cover()->findChildren<FadeInImageWidget*>()) {
      EXPECT_TRUE(settleUntil([photo] { return photo->opacity() >= 1 || photo->showsError(); }));
    }
    // A grab is measured in device pixels, which can outnumber the widget's logical ones on a
    // scaled screen. Callers therefore take their sample points from the size of the image, not of
    // the widget.
    return shown->cover()->grab().toImage();
  }

  // Members are destroyed in reverse order: the pane before its window, then the controller, and
  // the event bus and the picture folder after them. Keep that order when adding a member that
  // others use.
  QTemporaryDir files;
  EventBus events;
  std::unique_ptr<SpProjectRepository> projects;
  std::unique_ptr<SpImageRepository> images;
  std::unique_ptr<SpProjectController> controller;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<SpProjectPane> pane;
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
};

TEST_F(SpProjectPaneTest, HeaderNamesTheToolWithoutATutorial) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("AI挑图"));
  EXPECT_EQ(pane->titleLabel()->font().pixelSize(), 18);
  EXPECT_EQ(pane->subtitleLabel()->text(),
            QStringLiteral("AI挑图会标记曝光异常、跑焦、虚焦、闭眼、重复相关的图片，筛选出优质图片。"));
  EXPECT_EQ(pane->subtitleLabel()->font().pixelSize(), 12);
  // Either form of absence passes: no button at all, or one that is not visible.
  EXPECT_TRUE(pane->tutorialButton() == nullptr || !pane->tutorialButton()->isVisible());
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
}

TEST_F(SpProjectPaneTest, CreatingFromTheEmptyStatePutsTheNewCardFirstWithDefaultSettingsAndZeroCounts) {
  showPane();
  auto* square = pane->emptyState()->findChild<DashedCreateSquare*>();
  ASSERT_NE(square, nullptr);
  clickThroughWindow(square);
  ProjectNameDialog* dialog = test_support::nameDialogOf(window.get());
  ASSERT_NE(dialog, nullptr);
  // The typed text goes to the window, not to a field, so it lands in the name only if the dialog
  // gave that field the focus on opening.
  ASSERT_TRUE(dialog->nameField()->hasFocus());
  typeThroughWindow(window.get(), QStringLiteral("  毕业照 "));
  // The field keeps the spaces as typed; they are dropped only on creation, as the stored name
  // below shows.
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("  毕业照 "));
  clickThroughWindow(dialog->confirmButton());
  // Creation runs asynchronously, so both the switch to the grid and the new card are awaited
  // before either is read.
  ASSERT_TRUE(settleUntil([this] { return pane->currentBody() == pane->grid() && card(1) != nullptr; }));

  // Has to be fatal: front() on an empty list is undefined behaviour.
  ASSERT_EQ(controller->projects().size(), 1u);
  const SpProject& created = controller->projects().front();
  EXPECT_EQ(created.name, QStringLiteral("毕业照"));
  // Comparing the whole JSON covers each setting that is serialised, including ones added later,
  // without naming them here.
  EXPECT_EQ(created.settingsJson, SpSmartPickSettings{}.toJson());
  EXPECT_NE(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), nullptr);
  EXPECT_EQ(card(1)->data().name(), QStringLiteral("毕业照"));
  EXPECT_EQ(card(1)->cover()->objectName(), QStringLiteral("placeholderCover"));
  EXPECT_EQ(labelText(card(1), "photoCount"), QStringLiteral("0"));
  EXPECT_EQ(labelText(card(1), "normalCount"), QStringLiteral("<none>")) << "nothing picked: no count of good photos";
  // The height is scaled back to a card 200 wide. A card 240 wide should be 240 × 175.5 / 200 =
  // 210.6 tall; laid out at 211 it gives 175.8, and the tolerance of 1 absorbs such rounding.
  EXPECT_NEAR(card(1)->height() * 200.0 / card(1)->width(), 175.5, 1) << "cells keep the 200 × 175.5 design";
  // 200 × 9 / 16 = 112.5. The cover's height is scaled by the width of the card, not by its own.
  EXPECT_NEAR(card(1)->cover()->height() * 200.0 / card(1)->width(), 112.5, 1) << "a 16:9 cover";
}

// Turns the wheel over the scrolling box that holds `target` until the target shows in it.
void wheelIntoView(QWidget* target) {
  // The search climbs from the target through its parents and stops at the nearest scroll area, so
  // an outer one is left alone.
  QScrollArea* box = nullptr;
  for (QWidget* up = target; up && !box; up = up->parentWidget()) box = qobject_cast<QScrollArea*>(up);
  ASSERT_NE(box, nullptr);
  QWidget* port = box->viewport();
  const auto shows = [&] { return port->rect().contains(target->mapTo(port, target->rect().center())); };
  // Only the centre has to show, as that is where a click will land. The wheel turns one way, so
  // the target must lie further along in that direction, and 30 notches bound the loop if it never
  // appears.
  for (int notch = 0; notch < 30 && !shows(); ++notch) test_support::ptWheelOn(port, port->rect().center(), -1);
  ASSERT_TRUE(shows());
}

// Opens the create dialog from the empty state; null when it did not open.
ProjectNameDialog* openCreateDialog(SpProjectPane& pane, QWidget* window) {
  // Works only while the empty state is the pane's body, because the click goes to the dashed
  // square inside it.
  clickThroughWindow(pane.emptyState()->findChild<DashedCreateSquare*>());
  return test_support::nameDialogOf(window);
}

TEST_F(SpProjectPaneTest, TheCreateDialogsSettingsGoWithTheNewProjectWhosePageIsAskedFor) {
  showPane();
  std::vector<SpProject> opened;
  // The signal's project is copied into `opened`, so its id can still be compared after the signal
  // has returned.
  QObject::connect(pane.get(), &SpProjectPane::openProjectRequested,
                   [&opened](const SpProject& project, const QStringList&) { opened.push_back(project); });
  ProjectNameDialog* dialog = openCreateDialog(*pane, window.get());
  ASSERT_NE(dialog, nullptr);
  SpSmartPickSettingsForm* form = pane->createSettingsForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(dialog->isAncestorOf(form));
  EXPECT_EQ(form->working().toJson(), SpSmartPickSettings{}.toJson()) << "a new project starts from the defaults";
  EXPECT_LE(dialog->width(), kSpCreateDialogWidth);
  // The settings sit on their panel with a margin: no row's text or control touches its edges.
  const QWidget* panel = form->parentWidget();
  ASSERT_NE(panel, nullptr);
  for (const QWidget* part : form->findChildren<QWidget*>()) {
    // Hidden parts are passed over because their geometry may not have been laid out. Of the
    // visible ones only labels and buttons count, since plain container widgets may well span the
    // panel.
    if (!part->isVisible() || (!qobject_cast<const QLabel*>(part) && !qobject_cast<const QAbstractButton*>(part))) continue;
    const QRect onPanel(part->mapTo(panel, QPoint()), part->size());
    EXPECT_GE(onPanel.left(), 8) << part->metaObject()->className() << " " << onPanel.left();
    // QRect::right() is the last column inside the rectangle, so on a panel 400 wide a part may
    // reach column 392 at most.
    EXPECT_LE(onPanel.right(), panel->width() - 8) << part->metaObject()->className() << " " << onPanel.right();
  }
  clickThroughWindow(form->groupCheckBox());
  clickThroughWindow(form->peopleField());
  // Selecting the whole field first makes the typed 25 replace the number already there instead of
  // being added to it.
  QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  typeThroughWindow(window.get(), QStringLiteral("25"));
  // The click goes through the window at the control's position, so a row further down the form
  // must be scrolled into view first.
  wheelIntoView(form->levelSwitch(SpSettingsSection::blur)->cell(2));
  clickThroughWindow(form->levelSwitch(SpSettingsSection::blur)->cell(2));
  wheelIntoView(form->sectionSwitch(SpSettingsSection::duplicate));
  // The section is on by default, so this one click switches it off, which the stored settings
  // confirm below.
  clickThroughWindow(form->sectionSwitch(SpSettingsSection::duplicate));
  // Folded away, the edits stay and still count.
  auto* fold = dialog->findChild<QPushButton*>(QStringLiteral("spSettingsFold"));
  ASSERT_NE(fold, nullptr);
  clickThroughWindow(fold);
  EXPECT_FALSE(form->isVisible());
  // The earlier clicks moved the focus away from the name, so it is taken back before typing.
  clickThroughWindow(dialog->nameField());
  typeThroughWindow(window.get(), QStringLiteral("毕业照"));
  clickThroughWindow(dialog->confirmButton());
  // The request to open the page is the last thing awaited; the stored project and the closed
  // dialog are checked after it.
  ASSERT_TRUE(settleUntil([&] { return !opened.empty(); }));

  ASSERT_EQ(controller->projects().size(), 1u);
  const SpSmartPickSettings stored = controller->projects().front().settings();
  EXPECT_EQ(stored.blurSensitivity, SpSensitivity::strong);
  EXPECT_FALSE(stored.duplicateEnabled);
  EXPECT_TRUE(stored.closedEyeSkipGroupOverN);
  EXPECT_EQ(stored.closedEyeGroupPeopleThreshold, 25);
  EXPECT_EQ(opened.front().id, controller->projects().front().id);
  EXPECT_EQ(test_support::openDialogOf(window.get()), nullptr);
}

TEST_F(SpProjectPaneTest, ABlankNameOrAMissingPeopleCountCreatesNothingAndKeepsTheDialog) {
  struct Case {
    const char* what;
    QString name;
    QString people;  // with "合影超过" ticked; empty text: not ticked
    // Whether the settings are folded away before confirming: the people count must be checked
    // even when its field is out of sight.
    bool fold;
    QString warning;
  };
  showPane();
  for (const Case& row : {
           Case{"spaces only", QStringLiteral("   "), {}, false, QStringLiteral("请填写项目名称")},
           Case{"a people count of 0", QStringLiteral("外景"), QStringLiteral("0"), false,
                QStringLiteral("请填写合影人数")},
           Case{"an empty people count, folded away", QStringLiteral("外景"), QStringLiteral(" "), true,
                QStringLiteral("请填写合影人数")},
       }) {
    SCOPED_TRACE(row.what);
    // Each row opens a fresh dialog, which is possible because the row before created nothing and
    // the empty state is still the body.
    ProjectNameDialog* dialog = openCreateDialog(*pane, window.get());
    ASSERT_NE(dialog, nullptr);
    SpSmartPickSettingsForm* form = pane->createSettingsForm();
    // A single space is not empty, so the third row does tick the box; trimmed, it types nothing
    // and leaves the field blank after the Backspace.
    if (!row.people.isEmpty()) {
      clickThroughWindow(form->groupCheckBox());
      clickThroughWindow(form->peopleField());
      QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
      typeThroughWindow(window.get(), row.people.trimmed());
    }
    if (row.fold) clickThroughWindow(dialog->findChild<QPushButton*>(QStringLiteral("spSettingsFold")));
    clickThroughWindow(dialog->nameField());
    typeThroughWindow(window.get(), row.name);
    // Forgets the bars of earlier rows, so that the one bar expected below belongs to this
    // confirmation.
    bars->bars.clear();
    clickThroughWindow(dialog->confirmButton());
    settle();
    ASSERT_EQ(bars->bars.size(), 1u);
    EXPECT_EQ(bars->bars[0].content, row.warning);
    EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
    // A refused confirmation must leave the dialog usable, not stuck in its busy state.
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_EQ(test_support::nameDialogOf(window.get()), dialog) << "the dialog stays";
    EXPECT_TRUE(controller->projects().empty());
    clickThroughWindow(dialog->cancelButton());
    // Waits until the dialog is gone, otherwise the next row could find this one instead of its
    // own.
    ASSERT_TRUE(settleUntil([&] { return test_support::openDialogOf(window.get()) == nullptr; }));
  }
}

TEST_F(SpProjectPaneTest, CoversShowOnePhotoWholeOrTwoHalvesWithADividerAndTheCountVeil) {
  projectWithPhotos(QStringLiteral("单张"), {Qt::green});
  // Completing a pick session is what gives this project its count of good photos; the other two
  // are never picked and show no such label.
  await(projects->completePickSession(projectWithPhotos(QStringLiteral("两张"), {Qt::green, Qt::green})));
  projectWithPhotos(QStringLiteral("五张"), {Qt::green, Qt::green, Qt::green, Qt::green, Qt::green});
  showPane();
  // Projects list newest first, so the order of creation is reversed: 五张 at 1, 两张 at 2, 单张 at 3.
  // Waiting for the last index means all three cards are there.
  ASSERT_TRUE(settleUntil([this] { return card(3) != nullptr; }));
  struct Case {
    int index;
    const char* name;
    const char* count;
    const char* normal;  // only a picked project counts its good photos
    bool halves;
    QString veil;
  };
  for (const Case& row : {Case{1, "五张", "5", "<none>", true, QStringLiteral("共5张")},
                          Case{2, "两张", "2", "2", true, {}}, Case{3, "单张", "1", "<none>", false, {}}}) {
    SCOPED_TRACE(row.name);
    ProjectCard* shown = card(row.index);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->data().name(), QString::fromUtf8(row.name));
    EXPECT_EQ(labelText(shown, "photoCount"), QString::fromLatin1(row.count));
    EXPECT_EQ(labelText(shown, "normalCount"), QString::fromLatin1(row.normal));
    const QImage cover = shownCover(shown);
    const int middle = cover.height() / 2;
    // The middle column, with the side samples halfway into each half. For an image 201 wide the
    // divider is at 100, the left sample at 50 and the right one at 100 + 1 + 50 = 151.
    const int divider = (cover.width() - 1) / 2;
    const QColor left = cover.pixelColor(divider / 2, middle);
    const QColor atDivider = cover.pixelColor(divider, middle);
    const QColor right = cover.pixelColor(divider + 1 + divider / 2, middle);
    // Qt::green has a green value of 255, so the limits leave room for scaling and blending: above
    // 200 is bare photo, below 100 the divider, below 160 a photo under the veil.
    EXPECT_GT(left.green(), 200) << "the first photo on the left";
    if (row.halves) {
      EXPECT_LT(atDivider.green(), 100) << "a dark divider between the halves";
    } else {
      EXPECT_GT(atDivider.green(), 200) << "one photo over the whole cover";
    }
    const auto* veil = shown->cover()->findChild<QLabel*>(QStringLiteral("coverVeil"));
    // A null QString equals an empty one, so a cover without a veil label matches the rows that
    // expect no text.
    EXPECT_EQ(veil ? veil->text() : QString(), row.veil);
    if (!row.veil.isEmpty()) {
      EXPECT_LT(right.green(), 160) << "the right half darkened under the count";
    } else {
      EXPECT_GT(right.green(), 200);
    }
  }
}

TEST_F(SpProjectPaneTest, AnUnreadablePhotoShowsThePlaceholderOfItsPlace) {
  const std::int64_t id = projectWithPhotos(QStringLiteral("坏图"), {Qt::green, Qt::green});
  QFile broken(files.filePath(QStringLiteral("坏图0.png")));
  // The file is overwritten after its row was stored, so the path still exists and it is the
  // decoding that fails, not the lookup.
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("not an image");
  broken.close();
  showPane();
  ASSERT_TRUE(settleUntil([this] { return card(1) != nullptr; }));
  ASSERT_EQ(card(1)->data().name(), QStringLiteral("坏图"));
  const QImage cover = shownCover(card(1));
  const int middle = cover.height() / 2;
  // The samples sit at a quarter and three quarters of the width, 50 and 150 of 200, well away
  // from the divider. One failed photo must not take the other half with it.
  EXPECT_LT(cover.pixelColor(cover.width() / 4, middle).green(), 100) << "the left half shows no photo";
  EXPECT_GT(cover.pixelColor(cover.width() * 3 / 4, middle).green(), 200) << "the right half its photo";
  EXPECT_NE(card(1)->cover()->findChild<QWidget*>(QStringLiteral("halfPlaceholder")), nullptr);
  EXPECT_GT(id, 0);
}

TEST_F(SpProjectPaneTest, DeletingTheLastProjectFromItsMenuSwitchesToTheEmptyState) {
  projectWithPhotos(QStringLiteral("唯一"), {});
  showPane();
  ASSERT_TRUE(settleUntil([this] { return card(1) != nullptr; }));
  clickThroughWindow(card(1)->container(), Qt::RightButton);
  QMenu* menu = card(1)->container()->flyout().openMenu();
  ASSERT_NE(menu, nullptr);
  // The menu is a window of its own and has to be on screen before it is sent mouse events.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QAction* remove = nullptr;
  // Finds the item by its text and leaves `remove` null when there is none; the position in the
  // menu does not matter.
  for (QAction* action : menu->actions()) remove = action->text() == QStringLiteral("删除") ? action : remove;
  ASSERT_NE(remove, nullptr);
  // The action's rectangle is in the menu's own coordinates, which are also those of the menu's
  // window, so no mapping is needed.
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(remove).center());
  settle();
  ASSERT_TRUE(test_support::dialogOfShowsText(window.get(), QStringLiteral("确定要删除项目\"唯一\"吗？")));
  clickThroughWindow(test_support::dialogButtonOf(window.get(), QStringLiteral("确定")));
  ASSERT_TRUE(settleUntil([this] { return pane->currentBody() == pane->emptyState(); }));
  EXPECT_TRUE(controller->projects().empty());
  // The controller's list alone could be emptied without touching storage, so the table is counted
  // as well.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sp_projects")), 0);
}

TEST_F(SpProjectPaneTest, TheHomeFrameBuildsThePaneAtItsRailIndex) {
  ServiceRegistry registry;
  HomePaneTable table;
  table[kSpPaneIndex] = spHomePane(
      {.services = test_support::homePaneServicesOver(registry, database(), events, clock()), .openProject = {}});
  // The table is moved into the factory and must not be used after this line.
  const HomePaneFactory panes = homePanesByIndex(std::move(table));
  EXPECT_EQ(kSpPaneIndex, 5);
  std::unique_ptr<QWidget> built = panes(kSpPaneIndex);
  EXPECT_NE(qobject_cast<SpProjectPane*>(built.get()), nullptr);
  // An index with no entry in the table yields null rather than some other pane.
  EXPECT_EQ(panes(kSpPaneIndex + 1), nullptr);
  auto* listed = registry.find<SpProjectController>();
  ASSERT_NE(listed, nullptr);
  // The pane goes first, then the controller's remaining work is awaited while the registry, a
  // local of this test, still exists. The controller is used after the pane is gone, so it must
  // not belong to the pane.
  built.reset();
  await(listed->idle());
}

}  // namespace
