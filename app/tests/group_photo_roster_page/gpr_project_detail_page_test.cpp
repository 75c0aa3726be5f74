// The roster's detail page over a real detail controller and database, in a shown window and driven through
// it: the ring while the project loads, the title bar's commands by seat and busy state, the export menu
// and its confirmation, the pick square, the group photo's preview and its sides, the Space key's table,
// the controller's registration under the project's tag and photos dropped for a new project.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <memory>

#include "group_photo_roster/page/detail/editable_gpr_id_name_widget.h"
#include "group_photo_roster/page/detail/gpr_assist_naming_scope_dialog.h"
#include "group_photo_roster/page/detail/gpr_clear_roster_dialog.h"
#include "group_photo_roster/page/detail/gpr_detail_page_keys.h"
#include "group_photo_roster/page/detail/gpr_group_face_edit_dialog.h"
#include "group_photo_roster/page/detail/gpr_remedy_rows_dialog.h"
#include "group_photo_roster/page/detail/gpr_row_stepper.h"
#include "group_photo_roster/page/detail/gpr_id_image_rename_dialog.h"
#include "group_photo_roster/page/detail/gpr_ocr_mode_dialog.h"
#include "group_photo_roster/page/gpr_empty_id_import_guide.h"
#include "group_photo_roster/page/detail/gpr_pick_group_photo_button.h"
#include "group_photo_roster/page/detail/gpr_project_detail_page.h"
#include "group_photo_roster/page/detail/gpr_roster_id_grid.h"
#include "group_photo_roster/page/detail/gpr_roster_name_search_dialog.h"
#include "group_photo_roster/page/preview/gpr_face_overlay_geometry.h"
#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "group_photo_roster/page/preview/gpr_group_photo_zoomable_preview.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/zoomable_viewport.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_export_dialog.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_settings_panel.h"
#include "page/component/common/custom_slider.h"
#include "routes/service_registry.h"
#include "support/project_pane_probe.h"
#include "support/python_run.h"
#include "utils/app_key_value_store.h"

namespace gpr_detail_page_test {
namespace {

using gpr_test::projectRecord;

// Each row departs from the accepted press (Space pressed, no modifier, no auto-repeat) in one
// respect, so a failing row points at one condition. The auto-repeat row matters because a held
// key would otherwise flip the lines many times. The keypad row is accepted because that flag
// tells where the key sits on the keyboard, not that a second key is held.
TEST(GprDetailPageKeys, OnlyAPlainSpacePressTogglesTheRowLines) {
  struct Case {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    bool toggles;
  };
  for (const Case& row : {Case{QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, false, true},
                          Case{QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true, false},
                          Case{QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, false, false},
                          Case{QEvent::KeyPress, Qt::Key_Space, Qt::ShiftModifier, false, false},
                          Case{QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, false, false},
                          Case{QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, false, false},
                          Case{QEvent::KeyPress, Qt::Key_Space, Qt::MetaModifier, false, false},
                          Case{QEvent::KeyPress, Qt::Key_Space, Qt::KeypadModifier, false, true},
                          Case{QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, false, false}}) {
    // The rows share one expectation below, so the trace prints the row's own values. Without it a
    // failure would not tell which combination was at fault.
    SCOPED_TRACE(testing::Message() << row.type << " " << row.key << " " << row.modifiers.toInt() << " " << row.autoRepeat);
    // The event is built by hand and passed straight to the predicate, so neither a window nor
    // keyboard focus plays a part. The empty text argument is there to reach the auto-repeat flag
    // that follows it.
    const QKeyEvent event(row.type, row.key, row.modifiers, QString(), row.autoRepeat);
    EXPECT_EQ(gprKeyTogglesRowLines(event), row.toggles);
  }
}

// Puts the page into a shown window on top of the inherited controller, database, clock and
// scripted engine. A test writes its rows first, then calls openPage and finishLoading, acts
// through the window and reads the recorders below. The page's callbacks capture this fixture, so
// the page has to be gone before the fixture's fields are.
class GprDetailPageTest : public gpr_test::GprDetailControllerFixture {
 protected:
  // The base runs first because the folder and the awaiting used here come from it. The window
  // must be exposed before a test starts, since clicks and keys are sent to its native handle. A
  // fatal failure here makes the test framework skip the test body.
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    makeFolder(folder(QStringLiteral("settings")));
    settings = await(AppKeyValueStore::open(folder(QStringLiteral("settings")), QStringLiteral("settings")));
    window = std::make_unique<QWidget>();
    window->resize(1400, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Takes things down against the order of SetUp. The page is a child of the window: were the
  // window destroyed first, it would delete the page as its child and the page's unique_ptr would
  // delete it a second time. The database goes last, with the base, when no page works on it any
  // more.
  void TearDown() override {
    closePage();
    window.reset();
    // Objects given to deleteLater wait for an event loop, and none runs after the test body.
    // Sending the deferred deletes by hand destroys them now, while the base fixture's objects
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GprDetailControllerFixture::TearDown();
  }

  // Builds the page with recorders in place of its pickers, confirmation and file revealing. The
  // new page is constructed before the assignment releases an old one, so a test that opens the
  // page twice calls closePage in between. Without paths it is an ordinary opening; a list stands
  // for photos dropped for a new project.
  GprProjectDetailPage* openPage(std::optional<QStringList> paths = std::nullopt) {
    page = std::make_unique<GprProjectDetailPage>(
        GprProjectDetailPageDeps{
            .registry = &registry,
            .makeController = [this](const GprProject& project,
                                     QWidget&) -> std::unique_ptr<GprProjectDetailController> {
              // Counts the controllers the page asks for. One that a test builds through
              // makeController directly does not pass here and is not counted.
              ++made;
              return makeController(project);
            },
            .chrome = WindowChrome{.window = {}, .mainController = {}, .popRoute = [this] { ++pops; }},
            .pickers = FilePickers{.pickFiles = [this](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
                                     // Keeps the requested type group, so a test can check which
                                     // kinds of file the page offered. The answer comes from
                                     // pickedFiles, which a test fills before it clicks.
                                     filesPrompts.push_back(group);
                                     QStringList answer = pickedFiles;  // co_return moves from what it names
                                     co_return answer;
                                   },
                                   .pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
                                     ++folderPrompts;
                                     std::optional<QString> answer = pickedFolder;
                                     co_return answer;
                                   },
                                   .pickFolderAt = {},
                                   .pickOpenFile = [this](FilePickerTypeGroup group) -> QCoro::Task<std::optional<QString>> {
                                     openPrompts.push_back(group);
                                     std::optional<QString> answer = pickedFile;
                                     co_return answer;
                                   },
                                   .pickSavePath = {}},
            .view = bars,
            .clock = clock(),
            .confirmExport = [this](QWidget&) -> QCoro::Task<bool> {
              // Counts the question whatever the answer, so a test can tell an export that was
              // declined from one that was not asked about.
              ++confirmations;
              co_return confirmAnswer;
            },
            .revealFile = [this](const QString& path) { revealed.push_back(path); },
            .settingsStore = settings.get(),
            .transparentRosterFonts = {.listFamilies = []() -> QCoro::Task<QStringList> { co_return QStringList{}; },
                                       .ensureLoaded = [](GprTransparentRosterStyle) -> QCoro::Task<> { co_return; }},
        },
        storedProject(), std::move(paths), window.get());
    // The window has no layout, so the page gets its size once, from the window as it is now. A
    // later change of the window's size would not reach it, which is why a test that wants a
    // maximised window maximises it before calling openPage.
    page->setGeometry(window->rect());
    // A child created under a parent that is already on screen stays hidden until it is shown
    // itself.
    page->show();
    test_support::settlePosted();
    return page.get();
  }
  // A controller the page lets go stays until its running work has ended; that work must not outlive the
  // test's database.
  void closePage() {
    // Tests call this in mid-course and TearDown calls it again; the second call finds no page and
    // does nothing.
    if (!page) return;
    test_support::settlePosted();
    // A QPointer turns null when its object is destroyed, so the wait below sees the controller's
    // real end rather than the page's. It has to be taken before the page goes, as the page is the
    // way to the controller. If there was no controller, the wait ends at once.
    const QPointer<GprProjectDetailController> left = page->controller();
    page.reset();
    // An ASSERT leaves just the function it stands in. After a failure here the calling test goes
    // on, with the failure recorded.
    ASSERT_TRUE(test_support::settleUntil([&left] { return left.isNull(); })) << "the released controller kept working";
  }
  // The project as the list hands it over: with its folder.
  GprProject storedProject() {
    // The path is the same gpr_1 folder that addGroupPhoto writes into, so the group photo lies
    // inside the project's folder. The folder is created here for tests that open the page without
    // a photo.
    GprProject project = projectRecord(projectId, QStringLiteral("三年二班"));
    project.path = folder(QStringLiteral("gpr_1"));
    makeFolder(project.path);
    return project;
  }
  // The controller's first load, 200 ms after it was registered.
  void finishLoading() {
    // The start delay runs on the test clock, so it is over as soon as the clock is moved. The
    // load itself takes real time, so it is waited for, then the rest of the controller's work,
    // and at last the posted events that bring the result to the widgets. A test that skips this
    // sees the loading ring.
    clock()->advanceBy(GprProjectDetailController::kInitDelayMs);
    ASSERT_TRUE(test_support::settleUntil([this] { return page->controller() && !page->controller()->loading(); }));
    await(page->controller()->idle());
    test_support::settlePosted();
  }
  // Sends the click to the window and lets Qt find the widget under the point. A covered or
  // disabled target therefore does not react, as for a user, whereas a click handed to the widget
  // itself would bypass whatever covers it. It suits widgets inside the window; a menu is a window
  // of its own and goes through clickMenuItem.
  void clickThroughWindow(QWidget* target, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(target, nullptr);
    // A hidden widget still has a position, so the click would land on whatever is shown there and
    // the test would go on with a wrong effect.
    ASSERT_TRUE(target->isVisible());
    // The centre is mapped into window coordinates first. For the pick square of 198 by 198 it is
    // the point (98, 98) of the square, added to the square's place in the window.
    QTest::mouseClick(window->windowHandle(), button, {}, target->mapTo(window.get(), target->rect().center()));
    test_support::settlePosted();
  }
  // The key goes to whichever widget of the window has the focus. Tests that type into a dialog
  // therefore wait until its field has the focus before they send keys.
  void keyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
    test_support::settlePosted();
  }
  // The file written is 400 by 300 whatever the arguments are; width and height change just the
  // stored record. That lets a test store an absent or oversized side beside a readable picture.
  // It writes to the store and not through the page, so it is called before openPage, whose first
  // load picks it up.
  void addGroupPhoto(std::optional<std::int64_t> width = 400, std::optional<std::int64_t> height = 300) {
    makeFolder(folder(QStringLiteral("gpr_1")));
    const QString photo = test_support::writeImageFile(folder(QStringLiteral("gpr_1/group_photo.png")), QSize(400, 300));
    await(store->setGroupImage(projectId, photo, width, height));
  }

  // The page receives this as a plain pointer and does not own it. It is declared ahead of the
  // page so that it is destroyed after it.
  std::unique_ptr<AppKeyValueStore> settings;
  ServiceRegistry registry;  // outlives the page, which removes its controller
  std::unique_ptr<QWidget> window;
  std::unique_ptr<GprProjectDetailPage> page;
  // Records the info bars the page itself shows, such as the row count's result and the warning
  // about a folder without photos. The export's bars arrive in the inherited view instead, so a
  // test has to look into the right one of the two.
  std::shared_ptr<gpr_test::RecordingView> bars = std::make_shared<gpr_test::RecordingView>();
  int made = 0;
  int pops = 0;
  int confirmations = 0;
  // Exports are declined until a test sets this to true.
  bool confirmAnswer = false;
  // No value stands for a file picker the user cancelled, and that is the state a test starts
  // with.
  std::optional<QString> pickedFile;
  std::optional<QString> pickedFolder;
  int folderPrompts = 0;
  std::vector<FilePickerTypeGroup> openPrompts;
  QStringList pickedFiles;
  std::vector<FilePickerTypeGroup> filesPrompts;

  // Clicks the menu's item through the menu's own window; an item with a sub-menu opens it and the
  // sub-menu is answered.
  static QMenu* clickMenuItem(QMenu* menu, const QString& text) {
    // The function returns a value, and an ASSERT can be used in void functions only. So it
    // records a failure and returns null, and the callers that need the sub-menu assert on the
    // result.
    EXPECT_NE(menu, nullptr);
    if (!menu) return nullptr;
    // The menu is a separate native window. Its handle takes the mouse events below, so it has to
    // be on screen first.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* action : menu->actions()) {
      if (action->text() != text) continue;
      const QPointer<QMenu> sub = action->menu<QMenu*>();  // read first: a chosen item's menu goes away
      const QPoint at = menu->actionGeometry(action).center();
      QTest::mouseMove(menu->windowHandle(), at);
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
      test_support::settlePosted();
      // Null for an item without a sub-menu, and also when the sub-menu was destroyed along with
      // the chosen item's menu, which the QPointer notices.
      return sub.data();
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }
  // The centre of a face's square on the group photo, in the window.
  QPoint faceCentreInWindow(std::int64_t faceId) const {
    // Goes through three coordinate systems: image pixels, the layer's own pixels, the window.
    // With an image 400 wide shown in a layer 800 wide, a face centred at x = 100 is found at 100
    // * 800 / 400 = 200 in the layer. The division relies on the page holding both sides at 1 or
    // more.
    const GprImageLayerInputs& shown = page->imageLayer()->inputs();
    const auto face = std::ranges::find_if(*shown.faces, [faceId](const GprGroupFace& f) { return f.id == faceId; });
    EXPECT_NE(face, shown.faces->end());
    // The expectation above does not stop the function, so this return keeps the code below from
    // reading past the end of the list. The caller then gets the point (0, 0).
    if (face == shown.faces->end()) return {};
    const QPointF centre = gprFaceSquare(*face, QSizeF(shown.imageWidth, shown.imageHeight)).center();
    return page->imageLayer()->mapTo(
        window.get(), QPoint(static_cast<int>(centre.x() * page->imageLayer()->width() / shown.imageWidth),
                             static_cast<int>(centre.y() * page->imageLayer()->height() / shown.imageHeight)));
  }
  void clickFace(std::int64_t faceId, Qt::MouseButton button) {
    const QPoint at = faceCentreInWindow(faceId);
    // The pointer is moved onto the face before the press, as a real mouse would be, so that
    // whatever the layer does on hovering has happened by the time of the click.
    QTest::mouseMove(window->windowHandle(), at);
    QTest::mouseClick(window->windowHandle(), button, {}, at);
    test_support::settlePosted();
  }
  // Gives the texts in menu order. The tests compare the whole list, so an item that is added,
  // dropped or moved fails them; a separator would show up as an empty text.
  static QStringList textsOf(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }
  std::vector<QString> revealed;
};

TEST_F(GprDetailPageTest, ARingWhileTheProjectLoadsThenTheTitleBarAndThePickSquare) {
  openPage();
  auto* stack = page->findChild<QStackedWidget*>();
  ASSERT_NE(stack, nullptr);
  // This cannot race with the load: the load waits for a delay on the test clock, and the clock
  // has not been moved yet.
  EXPECT_TRUE(page->loadingRing()->isVisible()) << "only a ring until the first load";
  EXPECT_FALSE(page->content()->isVisible());
  finishLoading();
  EXPECT_TRUE(page->content()->isVisible());
  EXPECT_TRUE(page->pickSquare()->isVisible()) << "no group photo: the pick square";
  EXPECT_EQ(page->pickSquare()->square()->size(), QSize(198, 198));
  // The two commands treat an empty roster differently. This one is hidden, while the export
  // button stays visible and is merely disabled.
  EXPECT_FALSE(page->assistNamingButton()->isVisible()) << "no seat: no 协助命名";
  EXPECT_TRUE(page->exportRosterButton()->isVisible());
  EXPECT_FALSE(page->exportRosterButton()->isEnabled());
  // A click on the disabled button must open nothing, so the check covers the button's behaviour
  // and not just its flag.
  clickThroughWindow(page->exportRosterButton());
  EXPECT_FALSE(page->exportMenu().isOpen());
}

// pickedFile keeps its initial empty value, so the picker is asked and answers as if it had been
// cancelled.
TEST_F(GprDetailPageTest, ThePickSquareAsksForOneJpegOrPngAndACancelImportsNothing) {
  openPage();
  finishLoading();
  clickThroughWindow(page->pickSquare()->square());
  ASSERT_EQ(openPrompts.size(), 1u);
  EXPECT_EQ(openPrompts[0].label, QStringLiteral("images"));
  EXPECT_EQ(openPrompts[0].extensions, (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}));
  // The check that nothing happened means something only after the controller has finished.
  // Checked straight after the click, it would also pass for an import that had merely not started
  // yet.
  await(page->controller()->idle());
  EXPECT_TRUE(engine.sizeRequests.empty()) << "cancelled: no import";
  EXPECT_FALSE(page->controller()->groupImage());
}

// The stored sides may be absent or far too large, and the preview needs usable ones. An absent
// width becomes 1, an absent height becomes 1 and 200000 becomes 99999, while 400 by 300 passes
// unchanged.
TEST_F(GprDetailPageTest, TheGroupPhotosSidesReachThePreviewHeldBetween1And99999) {
  struct Case {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    QSize shown;
  };
  for (const Case& row : {Case{400, 300, {400, 300}}, Case{std::nullopt, 300, {1, 300}},
                          Case{200000, std::nullopt, {99999, 1}}}) {
    SCOPED_TRACE(row.shown.width());
    addGroupPhoto(row.width, row.height);
    openPage();
    finishLoading();
    ASSERT_TRUE(page->preview()->isVisible());
    ASSERT_NE(page->imageLayer(), nullptr);
    // Compares the image size handed to the layer, not the layer's own size on screen, which
    // depends on the zoom.
    EXPECT_EQ(QSize(page->imageLayer()->inputs().imageWidth, page->imageLayer()->inputs().imageHeight), row.shown);
    // The next row stores other sides, and a page reads them on its load, so each row gets a page
    // of its own.
    closePage();
  }
}

// Covers Space without a group photo, then on a reopened page with one. The later key rules need
// the second state: without a photo, a press that wrongly passed the modifier check would change
// nothing and go unnoticed.
TEST_F(GprDetailPageTest, SpaceSwitchesTheRowLinesOncePerPlainPressAndOnlyWithAGroupPhoto) {
  openPage();
  finishLoading();
  keyThroughWindow(Qt::Key_Space);
  EXPECT_FALSE(page->controller()->showRowConnectLines()) << "no group photo: Space does nothing";
  closePage();

  addGroupPhoto();
  addGroupFace(projectId, 1);
  openPage();
  finishLoading();
  GprProjectDetailController* current = page->controller();
  // The starting value is read and not assumed, so the test holds whichever way the lines are set
  // at first.
  const bool before = current->showRowConnectLines();
  keyThroughWindow(Qt::Key_Space);
  EXPECT_NE(current->showRowConnectLines(), before);
  EXPECT_EQ(page->imageLayer()->inputs().showRowConnectLines, current->showRowConnectLines()) << "the layer follows";
  keyThroughWindow(Qt::Key_Space);
  EXPECT_EQ(current->showRowConnectLines(), before);
  // The state is compared after each held modifier. With a single check after the loop, two
  // presses that were wrongly accepted would cancel each other out.
  for (const Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                           Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier)}) {
    keyThroughWindow(Qt::Key_Space, held);
    EXPECT_EQ(current->showRowConnectLines(), before) << held.toInt();
  }
}

TEST_F(GprDetailPageTest, ASeatedRosterOffersItsExportsAfterAConfirmation) {
  addGroupPhoto();
  addGroupFace(projectId, 1);
  openPage();
  finishLoading();
  ASSERT_TRUE(page->controller()->canExportRoster());
  EXPECT_TRUE(page->assistNamingButton()->isVisible());
  ASSERT_TRUE(page->exportRosterButton()->isEnabled());
  // Opens the export menu, checks its items and its place, and picks one. Being a lambda, its
  // ASSERTs leave the lambda and not the test, so a fatal failure in here is recorded and the test
  // runs on.
  const auto chooseFromMenu = [this](const QString& text) {
    clickThroughWindow(page->exportRosterButton());
    QMenu* menu = page->exportMenu().openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QStringList texts;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      texts << action->text();
      if (action->text() == text) chosen = action;
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("导出为 Excel"), QStringLiteral("导出为图片"), QStringLiteral("导出透明图片")}));
    // The menu is expected 2 pixels under the button's lower edge: for a button 32 high, 34 below
    // its top. Only the height is compared, because the menu may be shifted sideways to stay
    // inside the window.
    const QPoint below = page->exportRosterButton()->mapToGlobal(QPoint(0, page->exportRosterButton()->height() + 2));
    EXPECT_EQ(menu->pos().y(), below.y()) << "opened under the button (kept inside the window sideways)";
    ASSERT_NE(chosen, nullptr);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    test_support::settlePosted();
    EXPECT_FALSE(page->exportMenu().isOpen());
  };
  chooseFromMenu(QStringLiteral("导出为 Excel"));
  // Waits for the controller before claiming that nothing was exported. The confirmation was asked
  // once and answered no, so the save prompt must not have come up.
  await(page->controller()->idle());
  EXPECT_EQ(confirmations, 1);
  EXPECT_TRUE(savePrompts.empty()) << "not confirmed: nothing exported";

  confirmAnswer = true;
  chooseFromMenu(QStringLiteral("导出为 Excel"));
  ASSERT_TRUE(test_support::settleUntil([this] { return !savePrompts.empty(); }));
  // Only the beginning and the ending of the proposed name are compared, so what stands between
  // them is free to vary.
  EXPECT_TRUE(savePrompts[0].first.startsWith(QStringLiteral("合影名单_"))) << savePrompts[0].first.toStdString();
  EXPECT_TRUE(savePrompts[0].first.endsWith(QStringLiteral(".xlsx")));
  EXPECT_TRUE(revealed.empty()) << "the chooser was cancelled: nothing saved, nothing shown";
}

// Size, the largest alpha at the four corners, and the count of opaque pixels, as Pillow reads the file.
const char kTransparentPngFacts[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
assert im.mode == 'RGBA', im.mode
a = im.getchannel('A')
w, h = im.size
corners = max(a.getpixel(p) for p in [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)])
print(w, h, corners, sum(1 for v in a.getdata() if v == 255))
)";

// Starts each test on a loaded page with two seated, named faces and with the confirmation already
// answered yes, so that the tests can go straight to the style dialog.
class GprTransparentExportPageTest : public GprDetailPageTest {
 protected:
  void SetUp() override {
    GprDetailPageTest::SetUp();
    addGroupPhoto();
    for (int i = 1; i <= 2; ++i) {
      const std::int64_t id = addGroupFace(projectId, i);
      // The names are stored on the faces themselves. No single photo is added to the project, so
      // the exported names cannot come from one.
      await(store->updateGroupFaceMatch(id, std::nullopt, std::nullopt, i == 1 ? QStringLiteral("王小明") : QStringLiteral("李四")));
    }
    openPage();
    finishLoading();
    confirmAnswer = true;
  }
  // Searches the window anew on each call and returns null once the dialog is gone. The tests use
  // it both to reach the dialog and to see whether it is open, and hold no pointer that could
  // outlive it.
  GprTransparentRosterExportDialog* styleDialog() const { return window->findChild<GprTransparentRosterExportDialog*>(); }
  void openStyleDialog() {
    clickThroughWindow(page->exportRosterButton());
    QMenu* menu = page->exportMenu().openMenu();
    ASSERT_NE(menu, nullptr);
    clickMenuItem(menu, QStringLiteral("导出透明图片"));
    // The dialog appears before it can export; its confirm button is enabled later. Waiting for
    // both keeps a test from clicking a button that is still disabled.
    ASSERT_TRUE(test_support::settleUntil([this] { return styleDialog() && styleDialog()->confirmButton()->isEnabled(); }));
  }
  // Sets a slider by typing: a click on the readout brings up the field, the old text is replaced
  // and Return ends the entry. The whole way goes through the window, so the panel's scrolling and
  // the focus are exercised too.
  void typeIntoSlider(GprRosterSlider which, const QString& text) {
    CustomSlider* slider = styleDialog()->settingsPanel()->slider(which);
    // A slider scrolled out of the panel cannot be hit by a click through the window, so it is
    // brought into view first and the scrolling is allowed to settle.
    styleDialog()->settingsPanel()->ensureWidgetVisible(slider);
    test_support::settlePosted();
    clickThroughWindow(slider->readout());
    ASSERT_TRUE(slider->valueField()->isVisible());
    // Selects the old number so that the typed one replaces it. Without this the digits would be
    // added to what the field already holds.
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    test_support::typeThroughWindow(window.get(), text);
    keyThroughWindow(Qt::Key_Return);
  }
};

// Follows one export from the dialog to the file. The written picture is read back by a separate
// program, so its size and transparency are not judged by the code that wrote it.
TEST_F(GprTransparentExportPageTest, TheStyleChosenInTheDialogIsWrittenAsATransparentPngOfTheShownSize) {
  openStyleDialog();
  EXPECT_EQ(confirmations, 1) << "asked first";
  EXPECT_EQ(styleDialog()->layout().nameCells.size(), 2u) << "the seated faces";
  typeIntoSlider(GprRosterSlider::fontSize, QStringLiteral("30"));
  typeIntoSlider(GprRosterSlider::sheetPadding, QStringLiteral("6"));
  // Read before the confirm button is pressed, because the dialog and its label are gone once the
  // file is saved.
  const QString shownSize = styleDialog()->pixelSizeLabel()->text();
  savePath = folder(QStringLiteral("roster.png"));
  clickThroughWindow(styleDialog()->confirmButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return styleDialog() == nullptr; })) << "saved: the dialog closes";
  // The dialog's closing and the revealing of the file are two separate effects, so each gets its
  // own wait and no order between them is assumed.
  ASSERT_TRUE(test_support::settleUntil([this] { return !revealed.empty(); }));
  EXPECT_EQ(revealed, std::vector<QString>{*savePath});
  ASSERT_EQ(savePrompts.size(), 1u);
  EXPECT_TRUE(savePrompts[0].first.startsWith(QStringLiteral("合影名单透明_三年二班_")));
  ASSERT_FALSE(view.bars.empty());
  EXPECT_EQ(view.bars.back().content, QStringLiteral("已保存: ") + *savePath);

  // The script prints width, height, corner alpha and opaque count separated by blanks. An output
  // of "640 200 0 5000" becomes four parts, and the first two must match a label reading "640 ×
  // 200 px".
  const QStringList facts = test_support::runPython3Snippet(kTransparentPngFacts, {*savePath}).split(u' ');
  ASSERT_EQ(facts.size(), 4);
  EXPECT_EQ(facts[0] + QStringLiteral(" × ") + facts[1] + QStringLiteral(" px"), shownSize);
  // The figure is the largest alpha of the four corners, so zero means that all four are fully
  // transparent.
  EXPECT_EQ(facts[2], QStringLiteral("0")) << "the margin stays clear";
  // Guards against a correctly sized but blank picture. The limit is low so that the result does
  // not depend on which font draws the names.
  EXPECT_GT(facts[3].toInt(), 50) << "the names are opaque";

  // The page stayed open in between, so this shows the style carried over from one opening of the
  // dialog to the next on the same page.
  openStyleDialog();
  EXPECT_EQ(styleDialog()->style().fontSize, 30) << "the next opening shows the chosen style";
  EXPECT_EQ(styleDialog()->style().sheetPadding, 6);
}

// Both cases run in the same open dialog, one after the other. The second can export only if the
// first left the dialog open, enabled and with its settings, so the order of the rows is itself
// part of the test.
TEST_F(GprTransparentExportPageTest, ACancelledSaveOrAFailedWriteLeavesTheDialogOpenAndShowsNoFile) {
  struct Case {
    const char* name;
    std::optional<QString> path;
    QString barTitle;
  };
  // The second path lies in a folder that nobody creates, so the chooser answers normally and the
  // writing is what fails.
  const Case cases[] = {
      {"the save location cancelled", std::nullopt, QString()},
      {"a folder that does not exist", folder(QStringLiteral("missing/roster.png")), QStringLiteral("导出失败")},
  };
  openStyleDialog();
  typeIntoSlider(GprRosterSlider::fontSize, QStringLiteral("26"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so that the count below covers the bars of this attempt alone.
    view.bars.clear();
    savePath = c.path;
    clickThroughWindow(styleDialog()->confirmButton());
    ASSERT_TRUE(test_support::settleUntil([this] { return styleDialog() && !styleDialog()->exporting(); }));
    await(page->controller()->idle());
    test_support::settlePosted();
    ASSERT_NE(styleDialog(), nullptr) << "the dialog stays";
    EXPECT_TRUE(styleDialog()->confirmButton()->isEnabled()) << "and can export again";
    EXPECT_EQ(styleDialog()->style().fontSize, 26) << "with its settings";
    EXPECT_FALSE(page->controller()->busy());
    // A cancel is the user's own choice and brings no message. A failed write brings exactly one,
    // and its text contains the path so that the user can see which place did not work.
    if (c.barTitle.isEmpty()) {
      EXPECT_TRUE(view.bars.empty());
    } else {
      ASSERT_EQ(view.bars.size(), 1u);
      EXPECT_EQ(view.bars[0].title, c.barTitle);
      EXPECT_TRUE(view.bars[0].content.contains(QStringLiteral("missing"))) << view.bars[0].content.toStdString();
    }
    // After a failure no partly written file may be left at the chosen path.
    if (c.path) {
      EXPECT_FALSE(QFileInfo::exists(*c.path));
    }
  }
  EXPECT_TRUE(revealed.empty());
}

// Puts a controller under the project's tag before the page opens, as an earlier page might leave
// one. The page must build its own and take the tag over, and on closing leave nothing registered
// there.
TEST_F(GprDetailPageTest, ThePageReplacesAControllerLeftUnderItsTagAndRemovesItsOwnWhenItCloses) {
  registry.put(std::unique_ptr<GprProjectDetailController>(makeController(projectRecord(projectId))),
               controllerTag(projectId));
  GprProjectDetailController* left = registry.find<GprProjectDetailController>(controllerTag(projectId));
  ASSERT_NE(left, nullptr);
  openPage();
  // The controller put in by hand did not come from the page's factory, so the count of one is the
  // page's own.
  EXPECT_EQ(made, 1);
  ASSERT_NE(page->controller(), nullptr);
  // Compares the two addresses and does not read through the old pointer, as the replaced
  // controller may already be destroyed.
  EXPECT_NE(page->controller(), left) << "a fresh controller";
  finishLoading();
  closePage();
  EXPECT_EQ(registry.find<GprProjectDetailController>(controllerTag(projectId)), nullptr);
}

// Two photos are passed, but just the first becomes the group photo. The import waits for the
// page's first load, because its progress dialog needs a page that is already on screen.
TEST_F(GprDetailPageTest, PhotosDroppedForANewProjectImportTheFirstAsTheGroupPhotoOnceThePageIsUp) {
  const QString first = test_support::writeImageFile(folder(QStringLiteral("drop_a.jpg")), QSize(40, 30), "JPG");
  const QString second = test_support::writeImageFile(folder(QStringLiteral("drop_b.jpg")), QSize(40, 30), "JPG");
  engine.size = bridge::ImageDimensions{40, 30};
  openPage(QStringList{first, second});
  EXPECT_TRUE(engine.sizeRequests.empty()) << "not inside the first build";
  // Two steps of the clock: the first ends the delay before the load, the second ends the wait for
  // the progress dialog, which begins after that.
  clock()->advanceBy(GprProjectDetailController::kInitDelayMs);
  clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
  ASSERT_TRUE(test_support::settleUntil([this] { return !dialogs.empty(); })) << "the import's progress dialog";
  EXPECT_EQ(dialogs[0].page, page.get());
  EXPECT_EQ(dialogs[0].projectId, projectId);
  // The scripted engine has no detection to give: the task ends with its one last event.
  ASSERT_TRUE(test_support::settleUntil([this] { return !finalEvents().empty(); }));
  // One request with one path shows that the second photo was not sent for detection. The path is
  // compared by its beginning in the project's folder, which proves that the stored copy is used
  // and not the dropped file.
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].paths.size(), 1) << "the group photo's detection, of its stored copy";
  EXPECT_TRUE(engine.requests[0].paths[0].startsWith(folder(QStringLiteral("gpr_1/group_photo"))))
      << engine.requests[0].paths[0].toStdString();
  EXPECT_FALSE(page->controller()->busy());
}

TEST_F(GprDetailPageTest, AssistNamingExportsEverySeatedFaceWithoutAskingWhileNoSinglePhotoIsBound) {
  addGroupPhoto();
  addGroupFace(projectId, 1);
  addGroupFace(projectId, 2);
  openPage();
  finishLoading();
  // States the condition the test rests on. With a bound photo the page would ask for the scope
  // and the later check would fail for another reason.
  ASSERT_FALSE(page->controller()->hasAnyIdImageMatchedToGroupFace());
  clickThroughWindow(page->assistNamingButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return !savePrompts.empty(); }));
  // Checked after the save prompt has arrived, so a question that came up first would still be
  // open here.
  EXPECT_EQ(test_support::openDialogOf(window.get()), nullptr) << "no scope question";
  EXPECT_TRUE(savePrompts[0].first.startsWith(QStringLiteral("协助命名_"))) << savePrompts[0].first.toStdString();
}

// Three faces are seated and one of them is bound to a photo, so the dialog has to offer 3 for all
// and 3 - 1 = 2 for the unnamed.
TEST_F(GprDetailPageTest, OnceAPhotoIsBoundAssistNamingAsksTheScopeAndACancelExportsNothing) {
  addGroupPhoto();
  const std::int64_t photo = addIdImage(projectId, QStringLiteral("张三"), folder(QStringLiteral("gpr_1/id.jpg")));
  addGroupFace(projectId, 1, photo);
  addGroupFace(projectId, 2);
  addGroupFace(projectId, 3);
  openPage();
  finishLoading();
  ASSERT_TRUE(page->controller()->hasAnyIdImageMatchedToGroupFace());
  // The cancelled round runs first. The recorded save prompts are not cleared between the rounds,
  // so the check for none works only in this order.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "确定" : "取消");
    clickThroughWindow(page->assistNamingButton());
    DialogRoute* route = test_support::openDialogOf(window.get());
    ASSERT_NE(route, nullptr);
    // The cast gives null for a dialog of another class, so this also checks that the right
    // question was opened.
    auto* dialog = qobject_cast<GprAssistNamingScopeDialog*>(route->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("协助命名导出"));
    EXPECT_EQ(dialog->allChoice()->text(), QStringLiteral("全部（3 人）"));
    EXPECT_EQ(dialog->unnamedChoice()->text(), QStringLiteral("未命名（2 人）"));
    EXPECT_TRUE(dialog->allChoice()->isChecked()) << "starts at all";
    EXPECT_TRUE(dialog->unnamedChoice()->isEnabled());
    if (!confirm) {
      clickThroughWindow(dialog->cancelButton());
      await(page->controller()->idle());
      EXPECT_TRUE(savePrompts.empty());
      continue;
    }
    clickThroughWindow(dialog->unnamedChoice());
    clickThroughWindow(dialog->confirmButton());
    ASSERT_TRUE(test_support::settleUntil([this] { return !savePrompts.empty(); }));
  }
}

// Opens the page twice: the panel for single photos depends on a group photo, and the guide inside
// it on there being no single photo yet.
TEST_F(GprDetailPageTest, WithoutSinglePhotosThePanelShowsTheGuideAndItsButtonOpensTheImportMenu) {
  openPage();
  finishLoading();
  EXPECT_FALSE(page->rightPanel()->isVisible()) << "no group photo: no single photos' panel";
  closePage();
  addGroupPhoto();
  openPage();
  finishLoading();
  ASSERT_TRUE(page->rightPanel()->isVisible());
  EXPECT_EQ(page->rightPanel()->width(), 361) << "a 1-pixel line and the 360-pixel panel";
  EXPECT_TRUE(page->importGuide()->isVisible());
  EXPECT_TRUE(page->importGuide()->flowActive());
  clickThroughWindow(page->importButton());
  QMenu* menu = page->importMenu().openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(textsOf(menu), (QStringList{QStringLiteral("按文件名"), QStringLiteral("OCR命名"), QStringLiteral("命名Excel")}));
  clickMenuItem(menu, QStringLiteral("命名Excel"));
  EXPECT_FALSE(page->importMenu().isOpen()) << "the menu closes before the flow";
  ASSERT_TRUE(test_support::settleUntil([this] { return !openPrompts.empty(); }));
  EXPECT_EQ(openPrompts[0], (FilePickerTypeGroup{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}));
  // The picker answered with nothing. Once the controller is idle, an empty list of last events
  // means that no task was started.
  await(page->controller()->idle());
  EXPECT_TRUE(finalEvents().empty()) << "cancelled: nothing read";
}

TEST_F(GprDetailPageTest, PhotosChosenByFileNameAreImportedAndTheRecognitionRouteAsksItsModeFirst) {
  addGroupPhoto();
  openPage();
  finishLoading();
  pickedFiles = {test_support::writeImageFile(folder(QStringLiteral("王小明.jpg")), QSize(40, 30), "JPG")};
  engine.size = bridge::ImageDimensions{40, 30};
  struct Case {
    QString route;
    bool cancelMode;
    bool imports;
  };
  // The route that is cancelled comes first. Only then does the count of one imported photo at the
  // end show that the photo came from the file name route and not from the recognition route.
  for (const Case& row : {Case{QStringLiteral("OCR命名"), true, false}, Case{QStringLiteral("按文件名"), false, true}}) {
    SCOPED_TRACE(row.route.toStdString());
    filesPrompts.clear();
    clickThroughWindow(page->importButton());
    QMenu* sub = clickMenuItem(page->importMenu().openMenu(), row.route);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(textsOf(sub), (QStringList{QStringLiteral("选择照片"), QStringLiteral("选择文件夹")}));
    clickMenuItem(sub, QStringLiteral("选择照片"));
    ASSERT_TRUE(test_support::settleUntil([this] { return !filesPrompts.empty(); }));
    EXPECT_EQ(filesPrompts[0].label, QStringLiteral("images"));
    if (row.cancelMode) {
      test_support::settlePosted();
      DialogRoute* route = test_support::openDialogOf(window.get());
      ASSERT_NE(route, nullptr);
      auto* dialog = qobject_cast<GprOcrModeDialog*>(route->content());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->title(), QStringLiteral("OCR 识别方式"));
      EXPECT_TRUE(dialog->fastChoice()->isChecked()) << "starts at fast";
      clickThroughWindow(dialog->cancelButton());
      await(page->controller()->idle());
      EXPECT_TRUE(finalEvents().empty()) << "no mode: nothing imported";
      continue;
    }
    // The task waits on the test clock more than once before it first reports progress. The clock
    // is moved step by step, five times at most, and the loop ends with the first report, so a
    // task that does not start fails the assertion below and does not hang.
    for (int step = 0; step < 5 && progress.empty(); ++step) {
      clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);  // the task's waits
      test_support::settlePosted();
    }
    ASSERT_FALSE(progress.empty()) << "the chosen photos went to the controller's import";
    EXPECT_EQ(progress.front().projectId, projectId);
    // The dialogs are counted over both routes, so one in all also shows that the cancelled
    // recognition opened none.
    EXPECT_EQ(dialogs.size(), 1u) << "under its progress dialog";
    // On a loaded machine the workers may already have finished it: it is followed to its end, not caught
    // half-way.
    ASSERT_TRUE(test_support::settleUntil([this] {
      // The task may begin a new wait on the clock at any point of its run, so the clock is moved
      // inside the condition, on each look, and not once beforehand.
      clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
      return !finalEvents().empty() && !page->controller()->busy();
    })) << "the import runs under its progress to its last event";
    const std::vector<GprIdImage> imported = await(store->listIdImages(projectId));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0].displayName, QStringLiteral("王小明")) << "named by its file";
  }
}

TEST_F(GprDetailPageTest, TheUnnamedScopeIsOfferedOnlyWhenSomeSeatedFaceHasNoName) {
  struct Case {
    int placed;
    int unnamed;
    bool offered;
  };
  for (const Case& row : {Case{4, 0, false}, Case{4, 1, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(row.unnamed);
    // Built directly from the two counts without a page. Whether a choice is enabled does not
    // depend on the dialog being shown.
    GprAssistNamingScopeDialog dialog(row.placed, row.unnamed);
    EXPECT_EQ(dialog.unnamedChoice()->isEnabled(), row.offered);
    EXPECT_EQ(dialog.allChoice()->text(), QStringLiteral("全部（%1 人）").arg(row.placed));
  }
}


// Reads the names from the tiles on screen, in their order, and not from the controller, so the
// tests see what the grid really shows. It finds each name field by the object name "name", which
// a change to the tile has to keep.
QStringList tileNames(const GprRosterIdGrid& grid) {
  QStringList names;
  for (QWidget* tile : grid.tiles()) names << tile->findChild<EditableGprIdNameWidget*>(QStringLiteral("name"))->text();
  return names;
}

QStringList tileBadges(const GprRosterIdGrid& grid) {
  QStringList badges;
  for (QWidget* tile : grid.tiles()) {
    const auto* badge = tile->findChild<QLabel*>(QStringLiteral("seatBadge"));
    // A tile without a visible badge yields an empty text and is not skipped, so the positions
    // stay in step with those of tileNames.
    badges << (badge->isVisible() ? badge->text() : QString());
  }
  return badges;
}


TEST_F(GprDetailPageTest, TheSinglePhotosListSeatedPeopleFirstAndTheFilterMenuNarrowsToTheUnmatched) {
  addGroupPhoto();
  addIdImage(projectId, QStringLiteral("王小明"), QString());
  const std::int64_t seated = addIdImage(projectId, QStringLiteral("李雷"), QString());
  addIdImage(projectId, QStringLiteral("韩梅梅"), QString());
  addGroupFace(projectId, 1, seated);  // 李雷 takes a seat and comes first though 王小明 has the lower id
  openPage();
  finishLoading();
  ASSERT_TRUE(page->rosterGrid()->isVisible());
  EXPECT_EQ(tileNames(*page->rosterGrid()),
            (QStringList{QStringLiteral("李雷"), QStringLiteral("王小明"), QStringLiteral("韩梅梅")}));
  EXPECT_EQ(tileBadges(*page->rosterGrid()),
            (QStringList{QStringLiteral("1-1"), QStringLiteral("!"), QStringLiteral("!")}))
      << "the seat of the bound photo, the red mark on the two no face took";
  // Compares the beginning only, so the button may carry something after the filter and its count.
  EXPECT_TRUE(page->rosterFilterButton()->text().startsWith(QStringLiteral("全部 (3)")));

  clickThroughWindow(page->rosterFilterButton());
  QMenu* menu = page->rosterFilterMenu().openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(textsOf(menu), (QStringList{QStringLiteral("全部 (3)"), QStringLiteral("未匹配 (2)")}));
  EXPECT_TRUE(menu->actions()[0]->font().bold()) << "the active filter in bold";
  EXPECT_FALSE(menu->actions()[1]->font().bold());
  clickMenuItem(menu, QStringLiteral("未匹配 (2)"));
  EXPECT_FALSE(page->rosterFilterMenu().isOpen());
  EXPECT_TRUE(page->rosterFilterButton()->text().startsWith(QStringLiteral("未匹配 (2)")));
  // With the seated photo filtered out, the two others keep the order they had in the full list.
  EXPECT_EQ(tileNames(*page->rosterGrid()),
            (QStringList{QStringLiteral("王小明"), QStringLiteral("韩梅梅")}));
  for (QWidget* tile : page->rosterGrid()->tiles()) {
    EXPECT_TRUE(tile->isVisible());
    // The tiles have to keep their height when fewer of them are left to fill the panel.
    EXPECT_EQ(tile->height(), 108);
  }

  // The chosen item closed the first menu, so the menu is fetched again. Its bold entry must have
  // moved to the active filter.
  clickThroughWindow(page->rosterFilterButton());
  menu = page->rosterFilterMenu().openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions()[1]->font().bold());
  clickMenuItem(menu, QStringLiteral("全部 (3)"));
  EXPECT_EQ(page->rosterGrid()->tiles().size(), 3u);
}

// The toolbar's search and clear buttons draw their glyphs as strokes: no symbol character that needs an emoji
// font (which many systems lack, leaving an empty box).
TEST_F(GprDetailPageTest, TheToolbarsSearchAndClearButtonsShowDrawnGlyphs) {
  addGroupPhoto();
  addIdImage(projectId, QStringLiteral("李雷"), QString());
  openPage();
  finishLoading();
  const QImage seen = window->grab().toImage();
  for (QPushButton* button : {page->nameSearchButton(), page->clearRosterButton()}) {
    SCOPED_TRACE(button->toolTip().toStdString());
    ASSERT_TRUE(button->isVisible());
    EXPECT_TRUE(button->text().isEmpty());
    // The grabbed picture is in device pixels, while the widgets are measured in logical ones. On
    // a screen with ratio 2, a button of 28 by 28 at (100, 10) covers 56 by 56 pixels from (200,
    // 20).
    const QRect area(button->mapTo(window.get(), QPoint(0, 0)) * seen.devicePixelRatio(),
                     button->size() * seen.devicePixelRatio());
    int ink = 0;
    // Counts the light pixels in the button, those with a grey value of 200 or more; each
    // comparison adds 0 or 1. The text was checked to be empty, so the light pixels come from the
    // drawn glyph. This relies on the button's background being darker than that.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) ink += qGray(seen.pixel(x, y)) >= 200;
    EXPECT_GE(ink, 15) << "the glyph's strokes in the button";
  }
}

TEST_F(GprDetailPageTest, ClearingThePeopleAsksTheScopeStartingAtTheUnmatchedAndDeletesOnlyWhatWasChosen) {
  addGroupPhoto();
  const std::int64_t seated = addIdImage(projectId, QStringLiteral("李雷"), QString());
  addIdImage(projectId, QStringLiteral("王小明"), QString());
  addIdImage(projectId, QStringLiteral("韩梅梅"), QString());
  addGroupFace(projectId, 1, seated);
  openPage();
  finishLoading();
  ASSERT_TRUE(page->clearRosterButton()->isVisible());
  EXPECT_EQ(page->clearRosterButton()->toolTip(), QStringLiteral("清空人物"));
  // The cancelled round must leave all three photos for the confirmed one, which is why it runs
  // first.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "确定" : "取消");
    clickThroughWindow(page->clearRosterButton());
    DialogRoute* route = test_support::openDialogOf(window.get());
    ASSERT_NE(route, nullptr);
    auto* dialog = qobject_cast<GprClearRosterDialog*>(route->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("批量删除人物"));
    EXPECT_EQ(dialog->allChoice()->text(), QStringLiteral("全部（3 人）"));
    EXPECT_EQ(dialog->unmatchedChoice()->text(), QStringLiteral("未匹配（2 人）"));
    EXPECT_TRUE(dialog->unmatchedChoice()->isChecked()) << "starts at the unmatched";
    clickThroughWindow(confirm ? dialog->confirmButton() : dialog->cancelButton());
    ASSERT_TRUE(test_support::settleUntil([this] { return test_support::openDialogOf(window.get()) == nullptr; }));
    if (confirm) {
      // A deletion in bulk runs as a task with waits on the test clock. The clock is moved on each
      // look until the last event arrives; otherwise the task would stand still.
      ASSERT_TRUE(test_support::settleUntil([this] {
        clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);  // the task's waits
        return !finalEvents().empty();
      })) << "the confirmed deletion runs under its progress to its last event";
    } else {
      EXPECT_TRUE(progress.empty()) << "a cancel deletes nothing";
    }
    await(page->controller()->idle());
    test_support::settlePosted();
    // Of three photos one is bound to a face. The cancel keeps 3; the confirmed deletion of the
    // unmatched removes 2 and leaves the bound one.
    EXPECT_EQ(await(store->listIdImages(projectId)).size(), confirm ? 1u : 3u);
  }
  EXPECT_EQ(tileNames(*page->rosterGrid()), (QStringList{QStringLiteral("李雷")})) << "the grid follows the deletion";
}

// The second and third rows each take away one of the two conditions. In the third all 3 photos
// are unmatched, yet the choice stays off because no face was found that they could have been
// matched to. Whenever it is off, the dialog starts at deleting all.
TEST_F(GprDetailPageTest, TheUnmatchedClearingScopeIsOfferedOnlyOnceFacesAreFoundAndSomeoneIsUnmatched) {
  struct Case {
    const char* what;
    int photos;
    int unmatched;
    bool hasFaces;
    bool offered;
  };
  const std::vector<Case> cases = {
      {"faces and unmatched photos", 3, 2, true, true},
      {"every photo bound", 3, 0, true, false},
      {"no face found", 3, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GprClearRosterDialog dialog(c.photos, c.unmatched, c.hasFaces);
    EXPECT_EQ(dialog.unmatchedChoice()->isEnabled(), c.offered);
    EXPECT_EQ(dialog.unmatchedChoice()->isChecked(), c.offered) << "the unmatched is the start when offered";
    EXPECT_EQ(dialog.allChoice()->isChecked(), !c.offered);
  }
}

TEST_F(GprDetailPageTest, TheNameSearchNarrowsTheGridAndItsChipOpensItAgainOrClearsIt) {
  addGroupPhoto();
  for (const QString& name : {QStringLiteral("Anna"), QStringLiteral("Bob"), QStringLiteral("ANNE")})
    addIdImage(projectId, name, QString());
  openPage();
  finishLoading();
  ASSERT_TRUE(page->nameSearchButton()->isVisible());
  EXPECT_FALSE(page->nameSearchChip()->isVisible());
  // Types into the dialog's focused field through the window and answers with the given button or Enter.
  const auto search = [this](const QString& typed, const std::function<QPushButton*(GprRosterNameSearchDialog&)>& press,
                             const QString& prefilled) {
    DialogRoute* route = test_support::openDialogOf(window.get());
    ASSERT_NE(route, nullptr);
    auto* dialog = qobject_cast<GprRosterNameSearchDialog*>(route->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("按名字搜索"));
    EXPECT_EQ(dialog->field()->text(), prefilled);
    // The button does not exist at all unless a search is active, so the pointer itself is
    // compared and not its visibility.
    EXPECT_EQ(dialog->clearButton() != nullptr, !prefilled.trimmed().isEmpty()) << "清除筛选 only while searching";
    ASSERT_TRUE(test_support::settleUntil([dialog] { return dialog->field()->hasFocus(); }));
    dialog->field()->selectAll();
    // Keys are sent as Latin-1 characters, so names typed in these tests have to stay within that
    // range. That is why the photos here carry Latin names.
    for (const QChar c : typed) QTest::keyClick(window->windowHandle(), c.toLatin1());
    if (QPushButton* button = press(*dialog)) {
      clickThroughWindow(button);
    } else {
      keyThroughWindow(Qt::Key_Return);
    }
    ASSERT_TRUE(test_support::settleUntil([this] { return test_support::openDialogOf(window.get()) == nullptr; }));
  };
  const auto enter = [](GprRosterNameSearchDialog&) -> QPushButton* { return nullptr; };

  clickThroughWindow(page->nameSearchButton());
  // The typed " ann " loses its blanks and matches "Anna" and "ANNE" regardless of case, but not
  // "Bob". The chip then shows the trimmed text.
  search(QStringLiteral(" ann "), enter, {});
  EXPECT_EQ(tileNames(*page->rosterGrid()), (QStringList{QStringLiteral("Anna"), QStringLiteral("ANNE")}))
      << "case-insensitive, trimmed";
  EXPECT_TRUE(page->rosterFilterButton()->text().startsWith(QStringLiteral("全部 (3)"))) << "the count ignores the search";
  ASSERT_TRUE(page->nameSearchChip()->isVisible());
  EXPECT_FALSE(page->nameSearchButton()->isVisible());
  EXPECT_EQ(page->nameSearchChip()->text(), QStringLiteral("ann"));
  EXPECT_LE(page->nameSearchChip()->width(), 132);

  clickThroughWindow(page->nameSearchChip());
  // Nothing is typed and the dialog is cancelled, so the search that was active before has to stay
  // as it was.
  search({}, [](GprRosterNameSearchDialog& dialog) { return dialog.cancelButton(); }, QStringLiteral("ann"));
  EXPECT_EQ(tileNames(*page->rosterGrid()).size(), 2) << "a cancel changes nothing";

  clickThroughWindow(page->nameSearchChip());
  search({}, [](GprRosterNameSearchDialog& dialog) { return dialog.clearButton(); }, QStringLiteral("ann"));
  EXPECT_EQ(tileNames(*page->rosterGrid()).size(), 3) << "清除筛选 lists everyone again";
  EXPECT_TRUE(page->nameSearchButton()->isVisible());

  clickThroughWindow(page->nameSearchButton());
  // A search without a hit is still an active search: the grid shows a text quoting the search and
  // the chip's clear button is there to end it.
  search(QStringLiteral("zed"), [](GprRosterNameSearchDialog& dialog) { return dialog.confirmButton(); }, {});
  ASSERT_TRUE(page->rosterGrid()->noMatchText()->isVisible());
  EXPECT_EQ(page->rosterGrid()->noMatchText()->text(), QStringLiteral("没有姓名包含「zed」的人物"));

  clickThroughWindow(page->nameSearchClearButton());
  EXPECT_FALSE(page->rosterGrid()->noMatchText()->isVisible());
  EXPECT_EQ(tileNames(*page->rosterGrid()).size(), 3) << "the chip's clear button ends the search";
  EXPECT_FALSE(page->nameSearchChip()->isVisible());
}

TEST_F(GprDetailPageTest, ATileClickRenamesItsPhotoShowingWhereItSitsAndAnEmptyNameKeepsTheOldOne) {
  addGroupPhoto();
  const std::int64_t seated = addIdImage(projectId, QStringLiteral("Lei"), QString());
  addIdImage(projectId, QStringLiteral("Ming"), QString());
  addGroupFace(projectId, 1, seated);
  openPage();
  finishLoading();
  struct Case {
    const char* what;
    int tile;
    QString place;
    QString typed;  // empty: the field emptied
    bool confirm;
    QStringList namesAfter;
  };
  // The rows build on one another: the first changes nothing, the second renames the seated photo,
  // the third the other one, and the fourth must leave both as they are. Changing the order would
  // change the expected names.
  const std::vector<Case> cases = {
      {"a seated photo, cancelled", 0, QStringLiteral("在合影中：第一排、第一个"), QStringLiteral("Lu"), false,
       {QStringLiteral("Lei"), QStringLiteral("Ming")}},
      {"a seated photo, Enter", 0, QStringLiteral("在合影中：第一排、第一个"), QStringLiteral(" Lu "), true,
       {QStringLiteral("Lu"), QStringLiteral("Ming")}},
      {"an unmatched photo", 1, QStringLiteral("未匹配到合影中的人脸"), QStringLiteral("Mei"), true,
       {QStringLiteral("Lu"), QStringLiteral("Mei")}},
      {"an emptied name changes nothing", 1, QStringLiteral("未匹配到合影中的人脸"), {}, true,
       {QStringLiteral("Lu"), QStringLiteral("Mei")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clickThroughWindow(GprRosterIdGrid::avatarOf(page->rosterGrid()->tiles()[static_cast<std::size_t>(c.tile)]));
    DialogRoute* route = test_support::openDialogOf(window.get());
    ASSERT_NE(route, nullptr);
    auto* dialog = qobject_cast<GprIdImageRenameDialog*>(route->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("编辑姓名"));
    EXPECT_EQ(dialog->placeLine()->text(), c.place);
    ASSERT_TRUE(test_support::settleUntil([dialog] { return dialog->field()->hasFocus(); }));
    // Selecting all and pressing Delete empties the field first. The last row types nothing after
    // that, so it confirms a truly empty name.
    dialog->field()->selectAll();
    keyThroughWindow(Qt::Key_Delete);
    for (const QChar ch : c.typed) QTest::keyClick(window->windowHandle(), ch.toLatin1());
    if (c.confirm) {
      keyThroughWindow(Qt::Key_Return);
    } else {
      clickThroughWindow(dialog->cancelButton());
    }
    ASSERT_TRUE(test_support::settleUntil([this] { return test_support::openDialogOf(window.get()) == nullptr; }));
    // The rename refreshes the list after it has stored the name.
    EXPECT_TRUE(test_support::settleUntil([this, &c] { return tileNames(*page->rosterGrid()) == c.namesAfter; }))
        << tileNames(*page->rosterGrid()).join(u',').toStdString();
  }
  QStringList stored;
  for (const GprIdImage& image : await(store->listIdImages(projectId))) stored << image.displayName;
  // Sorted because this check is about the stored names, not the order in which the store lists
  // them. The name typed as " Lu " has to be stored without its blanks.
  stored.sort();
  EXPECT_EQ(stored, (QStringList{QStringLiteral("Lu"), QStringLiteral("Mei")}));
}

TEST_F(GprDetailPageTest, ATilesMenuDeletesItsPhotoOnlyAfterTheConfirmation) {
  addGroupPhoto();
  addIdImage(projectId, QStringLiteral("张三"), QString());
  addIdImage(projectId, QStringLiteral("李四"), QString());
  openPage();
  finishLoading();
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "确定" : "再想想");
    // No face is seated, so the tiles stand in the order in which the photos were added and the
    // first tile is the first photo.
    clickThroughWindow(GprRosterIdGrid::avatarOf(page->rosterGrid()->tiles()[0]), Qt::RightButton);
    QMenu* menu = page->rosterGrid()->tileMenu().openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(textsOf(menu), (QStringList{QStringLiteral("重命名"), QStringLiteral("删除")}));
    clickMenuItem(menu, QStringLiteral("删除"));
    EXPECT_FALSE(page->rosterGrid()->tileMenu().isOpen());
    DialogRoute* route = test_support::openDialogOf(window.get());
    ASSERT_NE(route, nullptr);
    auto* dialog = qobject_cast<ContentDialog*>(route->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("确认删除"));
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(labels, [](QLabel* label) {
      return label->text().contains(QStringLiteral("确定删除人物「张三」吗？"));  // the body is laid out as rich text
    }));
    QPushButton* answer = nullptr;
    // The button is looked up by its text inside the open dialog's route, so the page's own
    // buttons cannot be taken for it.
    for (QPushButton* button : route->findChildren<QPushButton*>()) {
      if (button->text() == (confirm ? QStringLiteral("确定") : QStringLiteral("再想想"))) answer = button;
    }
    ASSERT_NE(answer, nullptr);
    clickThroughWindow(answer);
    ASSERT_TRUE(test_support::settleUntil([this] { return test_support::openDialogOf(window.get()) == nullptr; }));
    // Waits until the database holds the expected number and the controller is idle, and only then
    // reads the tiles, as the grid follows the stored list.
    ASSERT_TRUE(test_support::settleUntil([this, confirm] {
      return await(store->listIdImages(projectId)).size() == (confirm ? 1u : 2u) && !page->controller()->busy();
    }));
    test_support::settlePosted();
    EXPECT_EQ(tileNames(*page->rosterGrid()),
              confirm ? QStringList{QStringLiteral("李四")} : (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
  }
}

TEST_F(GprDetailPageTest, AFacesMenuDeletesItFromTheGroupPhotoOnlyAfterTheConfirmation) {
  addGroupPhoto();
  addGroupFace(projectId, 1);
  const std::int64_t target = addGroupFace(projectId, 12);
  openPage();
  finishLoading();
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "删除" : "取消");
    // The face is hit by its place on the photo. Both rounds use the same face, which is still
    // there for the second because the first was cancelled.
    clickFace(target, Qt::RightButton);
    QMenu* menu = page->imageLayer()->faceMenu().openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(textsOf(menu).contains(QStringLiteral("删除")));
    clickMenuItem(menu, QStringLiteral("删除"));
    DialogRoute* route = test_support::openDialogOf(window.get());
    ASSERT_NE(route, nullptr);
    auto* dialog = qobject_cast<ContentDialog*>(route->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("删除合影人脸"));
    QPushButton* answer = nullptr;
    for (QPushButton* button : route->findChildren<QPushButton*>()) {
      if (button->text() == (confirm ? QStringLiteral("删除") : QStringLiteral("取消"))) answer = button;
    }
    ASSERT_NE(answer, nullptr);
    clickThroughWindow(answer);
    ASSERT_TRUE(test_support::settleUntil([this] { return test_support::openDialogOf(window.get()) == nullptr; }));
    ASSERT_TRUE(test_support::settleUntil([this, confirm] {
      return page->imageLayer()->inputs().faces->size() == (confirm ? 1u : 2u) && !page->controller()->busy();
    })) << "the face leaves the photo only when confirmed";
  }
  // The deletion is not final: the face leaves the photo but stays listed, which is what lets the
  // recycle bin bring it back.
  EXPECT_EQ(page->controller()->recycledFaces().size(), 1u) << "into the recycle bin";
}

// Presses the dialog's button named `text` through the window.
void answerDialog(QWidget* window, const QString& text) {
  // Its ASSERTs end this function alone. A caller that must not go on after a failure wraps the
  // call in ASSERT_NO_FATAL_FAILURE. It returns only once the dialog is closed, so the next lookup
  // cannot find the old one.
  DialogRoute* route = test_support::openDialogOf(window);
  ASSERT_NE(route, nullptr);
  QPushButton* answer = nullptr;
  for (QPushButton* button : route->findChildren<QPushButton*>()) {
    if (button->text() == text) answer = button;
  }
  ASSERT_NE(answer, nullptr) << text.toStdString();
  test_support::clickThroughWindow(answer);
  ASSERT_TRUE(test_support::settleUntil([window] { return test_support::openDialogOf(window) == nullptr; }));
}

TEST_F(GprDetailPageTest, TheRowCountLinkReseatsTheFacesWithTheChosenCountAndSaysSo) {
  addGroupPhoto();
  // The heights become 200, 800 and 1400, far enough apart for three rows, while the seat rows
  // stay at one. Reseating then has something to change.
  for (int i = 0; i < 3; ++i) {
    // Three faces one above the other, all seated in one row for now.
    exec(QStringLiteral("UPDATE gpr_group_face SET y = %1 WHERE id = %2").arg(200 + 600 * i).arg(addGroupFace(projectId, i + 1)));
  }
  openPage();
  finishLoading();
  GprGroupPhotoZoomablePreview* preview = page->preview();
  ASSERT_TRUE(preview->fixRowCountLink()->isVisible()) << "faces and an idle roster: the link shows";
  clickThroughWindow(preview->fixRowCountLink());
  DialogRoute* route = test_support::openDialogOf(window.get());
  ASSERT_NE(route, nullptr);
  auto* dialog = qobject_cast<GprRemedyRowsDialog*>(route->content());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("修正总排数"));
  GprRowStepper* stepper = dialog->stepper();
  EXPECT_EQ(stepper->text()->text(), QStringLiteral("共 1 排")) << "from the seat rows now";
  EXPECT_FALSE(stepper->down()->isEnabled());
  // Two steps lead from 1 to 3. There are three faces, so 3 is also the upper limit and the button
  // for more goes off.
  clickThroughWindow(stepper->up());
  clickThroughWindow(stepper->up());
  EXPECT_EQ(stepper->text()->text(), QStringLiteral("共 3 排"));
  EXPECT_FALSE(stepper->up()->isEnabled()) << "at most one row per face";
  // Emptied before the answer so that the wait below ends with the bar of this reseating and not
  // with an earlier one.
  bars->bars.clear();
  ASSERT_NO_FATAL_FAILURE(answerDialog(window.get(), QStringLiteral("确定")));
  ASSERT_TRUE(test_support::settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars.back().title, QStringLiteral("完成"));
  EXPECT_EQ(bars->bars.back().content, QStringLiteral("已按 3 排更新座次"));
  EXPECT_EQ(page->controller()->distinctPlacedGridRowCount(), 3);
  EXPECT_EQ(preview->rowCount()->text(), QStringLiteral("共3排")) << "the toolbar follows";
  // Saves a picture of the window just when the environment variable names a folder; an ordinary
  // run skips this and no check depends on it.
  if (const QByteArray to = qgetenv("VEXILO_GPR_SCREENSHOTS"); !to.isEmpty()) {
    window->grab().save(QDir(QString::fromLocal8Bit(to)).filePath(QStringLiteral("gpr_detail_rows.png")));
  }
}

TEST(GprRemedyRowsDialogBounds, TheCountStartsFromTheSeatRowsWithinOneAndTheFacesAtMostForty) {
  struct Case {
    int placed, faces;
    QString shown;
    bool down, up;
  };
  // The limit is the number of faces, but 40 at most, and the count starts from the seat rows held
  // between 1 and that limit. So 0 rows start at 1, 44 rows of 45 faces at 40, and 5 rows of 3
  // faces at 3. A button is off when the count stands at its end of the range.
  for (const Case& c : {Case{0, 1, "共 1 排", false, false}, Case{1, 1, "共 1 排", false, false},
                        Case{3, 45, "共 3 排", true, true}, Case{44, 45, "共 40 排", true, false},
                        Case{5, 3, "共 3 排", true, false}}) {
    const GprRemedyRowsDialog dialog(c.placed, c.faces);
    EXPECT_EQ(dialog.stepper()->text()->text(), c.shown) << c.placed << " of " << c.faces;
    EXPECT_EQ(dialog.stepper()->down()->isEnabled(), c.down) << c.placed << " of " << c.faces;
    EXPECT_EQ(dialog.stepper()->up()->isEnabled(), c.up) << c.placed << " of " << c.faces;
  }
}

TEST_F(GprDetailPageTest, AFaceInTheRecycleBinComesBackAfterItsConfirmation) {
  addGroupPhoto();
  addGroupFace(projectId, 1);
  const std::int64_t removed = addGroupFace(projectId, 12);
  openPage();
  finishLoading();
  // Deletes through the controller and not through the face's menu, since this test is about the
  // way back.
  await(page->controller()->deleteGroupFace(removed));
  test_support::settlePosted();
  GprGroupPhotoZoomablePreview* preview = page->preview();
  ASSERT_TRUE(preview->recycleButton()->isVisible());
  EXPECT_EQ(preview->recycleButton()->text(), QStringLiteral("1 个人脸被删除"));
  // The bin's panel is opened anew in each round. After the cancel it must still offer the face,
  // and the confirmed round then raises the faces on the photo from 1 to 2.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "还原" : "取消");
    clickThroughWindow(preview->recycleButton());
    QWidget* panel = preview->recycleFlyout().openPanel();
    ASSERT_NE(panel, nullptr);
    QPushButton* restore = nullptr;
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("还原")) restore = button;
    }
    ASSERT_NE(restore, nullptr);
    clickThroughWindow(restore);
    DialogRoute* route = test_support::openDialogOf(window.get());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(qobject_cast<ContentDialog*>(route->content())->title(), QStringLiteral("还原合影人脸"));
    ASSERT_NO_FATAL_FAILURE(answerDialog(window.get(), confirm ? QStringLiteral("还原") : QStringLiteral("取消")));
    ASSERT_TRUE(test_support::settleUntil([this, confirm] {
      return page->imageLayer()->inputs().faces->size() == (confirm ? 2u : 1u) && !page->controller()->busy();
    })) << "the face comes back only when confirmed";
  }
  EXPECT_TRUE(page->controller()->recycledFaces().empty());
  EXPECT_FALSE(preview->recycleButton()->isVisible()) << "an empty bin shows no button";
}

TEST_F(GprDetailPageTest, AFaceClickEditsItsRowWithinThePhotosRowsAndItsName) {
  addGroupPhoto();
  const std::int64_t front = addGroupFace(projectId, 1);
  const std::int64_t back = addGroupFace(projectId, 12);
  // Puts the second face into row 3 although row 2 is empty. The stepper's upper limit therefore
  // has to come from the highest seat row, not from the number of rows in use.
  exec(QStringLiteral("UPDATE gpr_group_face SET grid_row = 3 WHERE id = %1").arg(back));
  openPage();
  finishLoading();
  clickFace(front, Qt::LeftButton);
  DialogRoute* route = test_support::openDialogOf(window.get());
  ASSERT_NE(route, nullptr);
  auto* dialog = qobject_cast<GprGroupFaceEditDialog*>(route->content());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("编辑"));
  EXPECT_EQ(dialog->placeLine()->text(), QStringLiteral("当前位置：第一排、第一个"));
  GprRowStepper* stepper = dialog->rowStepper();
  ASSERT_NE(stepper, nullptr);
  struct Step {
    // A pointer to the accessor, so that one table can name either button of the stepper; it is
    // called on the stepper in the loop below.
    QPushButton* (GprRowStepper::*button)() const;
    QString shown;
    bool downEnabled;
    bool upEnabled;
  };
  EXPECT_EQ(stepper->text()->text(), QStringLiteral("第 1 排"));
  EXPECT_FALSE(stepper->down()->isEnabled()) << "already at the first seat row";
  // Goes up to the limit, one step back and up again, so both buttons are seen switching on and
  // off. It ends at row 3 on purpose, as that is the row checked after saving.
  const std::vector<Step> steps = {
      {&GprRowStepper::up, QStringLiteral("第 2 排"), true, true},
      {&GprRowStepper::up, QStringLiteral("第 3 排"), true, false},
      {&GprRowStepper::down, QStringLiteral("第 2 排"), true, true},
      {&GprRowStepper::up, QStringLiteral("第 3 排"), true, false},
  };
  for (const Step& step : steps) {
    clickThroughWindow((stepper->*step.button)());
    EXPECT_EQ(stepper->text()->text(), step.shown);
    EXPECT_EQ(stepper->down()->isEnabled(), step.downEnabled);
    EXPECT_EQ(stepper->up()->isEnabled(), step.upEnabled);
  }
  // The clicks on the stepper come before the typing, so the name field must have the focus again
  // or the letters would go elsewhere. The face has no name yet, so nothing has to be cleared.
  ASSERT_TRUE(test_support::settleUntil([dialog] { return dialog->field()->hasFocus(); }));
  for (const QChar c : QStringLiteral("Kai")) QTest::keyClick(window->windowHandle(), c.toLatin1());
  keyThroughWindow(Qt::Key_Return);
  ASSERT_TRUE(test_support::settleUntil([this] { return test_support::openDialogOf(window.get()) == nullptr; }));
  // Looks for one face that has both the new name and the new row, so saving just one of the two
  // does not pass.
  ASSERT_TRUE(test_support::settleUntil([this, front] {
    const auto& faces = page->controller()->groupFaces();
    const auto face = std::ranges::find_if(faces, [front](const GprGroupFace& f) { return f.id == front; });
    return face != faces.end() && face->matchedName == QStringLiteral("Kai") && face->gridRow == 3;
  })) << "the face moved to row 3 under its new name";
}

TEST_F(GprDetailPageTest, WhileABulkDeletionRunsTheTilesAndTheToolbarAnswerNothing) {
  addGroupPhoto();
  addIdImage(projectId, QStringLiteral("张三"), QString());
  addIdImage(projectId, QStringLiteral("李四"), QString());
  openPage();
  finishLoading();
  clickThroughWindow(page->clearRosterButton());
  DialogRoute* route = test_support::openDialogOf(window.get());
  ASSERT_NE(route, nullptr);
  auto* dialog = qobject_cast<GprClearRosterDialog*>(route->content());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->allChoice()->isChecked()) << "no face found: all";
  clickThroughWindow(dialog->confirmButton());
  // The test clock stands still, so the task stays in its wait and the busy state lasts as long as
  // the checks need.
  ASSERT_TRUE(test_support::settleUntil([this] { return page->controller()->busy(); }));
  // The deletion waits on its progress dialog's settling time: the roster stays busy.
  for (QPushButton* button : {page->rosterFilterButton(), page->nameSearchButton(), page->clearRosterButton(),
                              page->toolbarImportButton()})
    EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
  QWidget* avatar = GprRosterIdGrid::avatarOf(page->rosterGrid()->tiles()[0]);
  clickThroughWindow(avatar);
  EXPECT_EQ(test_support::openDialogOf(window.get()), nullptr) << "no rename while busy";
  clickThroughWindow(avatar, Qt::RightButton);
  EXPECT_FALSE(page->rosterGrid()->tileMenu().isOpen()) << "no menu while busy";
  // Lets the deletion run to its end before the test does. The result also shows that the clicks
  // made meanwhile did not disturb it.
  ASSERT_TRUE(test_support::settleUntil([this] {
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    return !finalEvents().empty() && !page->controller()->busy();
  }));
  EXPECT_TRUE(await(store->listIdImages(projectId)).empty());
}

// In a maximised window the import button can sit at the screen's foot; its menu then opens above it, and
// every menu the page opens at a button stays whole on the screen.
TEST_F(GprDetailPageTest, TheImportMenuOfAMaximisedWindowStaysOnTheScreenAboveAButtonAtItsFoot) {
  addGroupPhoto();
  // Maximised before the page is opened, because the page takes its size from the window once.
  window->showMaximized();
  // The window system may carry this out later than the call, so the state is waited for.
  ASSERT_TRUE(test_support::settleUntil([this] { return window->isMaximized(); }));
  openPage();
  finishLoading();
  const QRect screen = window->screen()->availableGeometry();
  ASSERT_TRUE(page->importButton()->isVisible());
  // The button taken down to the screen's last pixels, as a tall guide leaves it on a short screen.
  auto* guideColumn = page->importButton()->parentWidget();
  const int footGap = 9;  // the menu of 90 pixels would begin 9 pixels above the screen's end
  // Moves the column by the distance between the wanted and the present lower edge of the button.
  // With the screen ending at 1079 and the button at 700, that is 1079 - 9 - 700 = 370 pixels
  // down, to 1070. The column is moved by hand, so the menu has to be opened before a new layout
  // puts it back.
  guideColumn->move(guideColumn->x(), guideColumn->y() + screen.bottom() - footGap -
                                          page->importButton()->mapToGlobal(QPoint(0, page->importButton()->height())).y());
  // Makes sure the setting is the intended one: less room under the button than the menu needs.
  // Otherwise the menu could rightly open below.
  ASSERT_GT(page->importButton()->mapToGlobal(QPoint(0, page->importButton()->height())).y(), screen.bottom() - 90);
  clickThroughWindow(page->importButton());
  QMenu* menu = page->importMenu().openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  const QRect shown = menu->geometry();
  const QRect button(page->importButton()->mapToGlobal(QPoint(0, 0)), page->importButton()->size());
  EXPECT_TRUE(screen.contains(shown)) << "menu " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                      << shown.height() << " on " << screen.width() << "x" << screen.height();
  EXPECT_LE(shown.bottom(), button.top()) << "no room below: above the button";
  // One pixel is allowed because centres in whole pixels are rounded for even widths.
  EXPECT_NEAR(shown.center().x(), button.center().x(), 1) << "centred on the button";
  // Its sub-menu opens beside it, still on the screen.
  QMenu* sub = clickMenuItem(menu, QStringLiteral("按文件名"));
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
  EXPECT_TRUE(screen.contains(sub->geometry()));
  // Closes the sub-menu first and then its menu, so that no popup stays open over the window when
  // the page is taken down.
  QTest::keyClick(sub, Qt::Key_Escape);
  QTest::keyClick(menu, Qt::Key_Escape);
  test_support::settlePosted();
}


// A folder holding no photo of the imported kinds says so; a folder with photos imports them.
TEST_F(GprDetailPageTest, AFolderWithoutPhotosSaysSoAndImportsNothing) {
  addGroupPhoto();
  openPage();
  finishLoading();
  makeFolder(folder(QStringLiteral("empty_class")));
  makeFolder(folder(QStringLiteral("notes_only")));
  QFile notes(folder(QStringLiteral("notes_only/名单.txt")));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("王小明\n");
  // Closed before the page looks at the folder, so the text file is completely written by then.
  notes.close();
  for (const QString& chosen : {folder(QStringLiteral("empty_class")), folder(QStringLiteral("notes_only"))}) {
    SCOPED_TRACE(chosen.toStdString());
    pickedFolder = chosen;
    bars->bars.clear();
    // The count of prompts runs on over both folders, so the wait compares it with its value
    // before this click.
    const int promptsBefore = folderPrompts;
    clickThroughWindow(page->importButton());
    QMenu* sub = clickMenuItem(page->importMenu().openMenu(), QStringLiteral("按文件名"));
    ASSERT_NE(sub, nullptr);
    clickMenuItem(sub, QStringLiteral("选择文件夹"));
    ASSERT_TRUE(test_support::settleUntil([&] { return folderPrompts > promptsBefore && !bars->bars.empty(); }))
        << "the folder was asked for and the page answered";
    ASSERT_EQ(bars->bars.size(), 1u);
    EXPECT_EQ(bars->bars[0].title, QStringLiteral("提示"));
    EXPECT_EQ(bars->bars[0].content, QStringLiteral("所选文件夹中没有 JPG 或 PNG 照片"));
    EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
    await(page->controller()->idle());
    EXPECT_TRUE(finalEvents().empty()) << "nothing imported";
    EXPECT_TRUE(await(store->listIdImages(projectId)).empty());
  }
}

// The title keeps a margin from the window's edge; the empty panel's guide shows its three steps whole and
// its import button right under it, the guide and button centred as one column of at most 320 pixels.
TEST_F(GprDetailPageTest, TheTitleHasAMarginAndTheEmptyPanelShowsEveryStepWholeWithItsButtonUnderIt) {
  addGroupPhoto();
  openPage();
  finishLoading();
  auto* title = page->findChild<QLabel*>(QStringLiteral("projectName"));
  ASSERT_NE(title, nullptr);
  EXPECT_GE(title->mapTo(window.get(), QPoint(0, 0)).x(), 12) << "the project name off the window's edge";
  ASSERT_TRUE(page->importGuide()->isVisible());
  QWidget* panel = page->rightPanel();
  // The panel, the guide and the button have different parents. Their rectangles are all mapped to
  // the window, as they could not be compared otherwise.
  const QRect panelRect(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
  for (QWidget* card : page->importGuide()->cards()) {
    SCOPED_TRACE(card->x());
    ASSERT_TRUE(card->isVisible());
    // The visible region leaves out whatever a parent cuts off, so its size equals the card's size
    // only when the whole card is drawn. The check against the panel's rectangle below covers the
    // position as well.
    const QRect shown = card->visibleRegion().boundingRect();
    EXPECT_EQ(shown.size(), card->size()) << "the card is drawn whole, not clipped";
    EXPECT_TRUE(panelRect.contains(QRect(card->mapTo(window.get(), QPoint(0, 0)), card->size())));
  }
  const QRect guide(page->importGuide()->mapTo(window.get(), QPoint(0, 0)), page->importGuide()->size());
  const QRect button(page->importButton()->mapTo(window.get(), QPoint(0, 0)), page->importButton()->size());
  // Without this limit a guide stretched over the whole panel could still pass the centring check,
  // though its steps would be spread out.
  EXPECT_LE(guide.height(), page->importGuide()->sizeHint().height()) << "the guide is not stretched over the panel";
  EXPECT_LE(button.top() - guide.bottom(), 24) << "the button stands under the guide, not at the panel's foot";
  EXPECT_GT(panelRect.bottom() - button.bottom(), 100) << "the button is not at the panel's foot";
  EXPECT_LE(button.width(), 320);
  EXPECT_EQ(button.left(), guide.left()) << "full width of the column";
  EXPECT_EQ(button.right(), guide.right());
  // Compares the space above the guide with the space below the button. The lower edge of a QRect
  // is its last pixel, not the one after it, so small differences from counting and rounding are
  // allowed for.
  const int above = guide.top() - panelRect.top();
  const int below = panelRect.bottom() - button.bottom();
  EXPECT_NEAR(above, below, 2) << "the column centred vertically";
  EXPECT_NEAR(guide.center().x(), panelRect.center().x(), 2) << "and horizontally";
  // Written on each run to the system's temporary folder, replacing the picture of the run before.
  // No check depends on whether it can be saved.
  window->grab().save(QDir::temp().filePath(QStringLiteral("gpr_empty_panel.png")));
}

}  // namespace
}  // namespace gpr_detail_page_test
