// The roster's project pane over a real project list controller and database, shown in a window and driven
// through it: the header and its tutorial, the cards at the 200 × 174.5 design with texts that scale, their
// counts, covers and placeholder, drops of folders and photos (plain path order, the suggested name, the
// warning), creating and renaming through the dialogs, deleting after the confirmation, and the home
// frame's builder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "group_photo_roster/controller/gpr_project_controller.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/page/pane/gpr_home_pane.h"
#include "group_photo_roster/page/pane/gpr_project_card.h"
#include "group_photo_roster/page/pane/gpr_project_pane.h"
#include "group_photo_roster_data/gpr_data_fixture.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/project_card/card_glyphs.h"
#include "page/component/project_card/create_project_card.h"
#include "routes/service_registry.h"
#include "support/home_pane_probe.h"
#include "support/project_pane_probe.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"
#include "widgets_shared/recording_view_util.h"

namespace gpr_project_pane_test {
namespace {

// One request to open a project, kept as copies because the signal and the callback hand over
// references that need not outlive the call.
struct OpenedProject {
  GprProject project;
  QStringList importPaths;
};

// JPEG bytes of a plain picture of the size, as the engine's cover crop answers.
QByteArray jpegOf(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // QImage::save needs a device already open for writing. The buffer writes into bytes itself, so
  // nothing has to be copied out afterwards.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

// Fixture that puts a real controller over the test database and a real window around the pane.
// Rows written by SQL reach the pane only through a load, so a test fills the tables first and
// then calls showPane, or loads the controller itself.
class GprProjectPaneTest : public gpr_test::GprDataFixture {
 protected:
  // The window is shown and exposed here because clicks are sent to its windowHandle(). A failed
  // ASSERT returns early from SetUp, possibly before the controller exists, which is why TearDown
  // checks it for null.
  void SetUp() override {
    GprDataFixture::SetUp();
    ASSERT_TRUE(files.isValid());
    store = std::make_unique<GprStoreRepository>(database(), clock());
    // The thumbnail callback ignores the path and answers an 800 × 450 JPEG for whatever it is
    // asked, so a cover's size in a test comes from here and not from the photo on disk.
    controller = std::make_unique<GprProjectController>(GprProjectControllerDeps{
        .database = database(),
        .events = events,
        .centerCropThumbnail = [](QString) -> QCoro::Task<QByteArray> { co_return jpegOf(QSize(800, 450)); },
        .closeDetailController = {},
        .debugLog = [this](const QString& line) { controllerLog << line; },
        .clock = clock(),
    });
    controller->onInit();
    window = std::make_unique<QWidget>();
    window->resize(1400, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // The order matters: the pane holds a raw pointer to the controller, so the pane and window go
  // first. The controller is then left to finish its running work before it is closed, and the
  // database under it goes last with the base fixture.
  void TearDown() override {
    pane.reset();
    window.reset();
    // Widgets released with deleteLater are destroyed only when their DeferredDelete event is
    // delivered. Asking for that event type by name delivers it now, while the controller they may
    // refer to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (controller) {
      await(controller->idle());
      controller->onClose();
    }
    controller.reset();
    ViewUtilLoading::releaseAll();
    GprDataFixture::TearDown();
  }

  // Loads the list and waits for the controller to be idle before building the pane, so the first
  // layout already has the projects. Projects added to the table after this call need another load
  // to appear.
  void showPane() {
    await(controller->loadProjects());
    await(controller->idle());
    pane = std::make_unique<GprProjectPane>(
        GprPaneDeps{
            .controller = controller.get(),
            .view = bars,
            .clock = clock(),
            .openHelpDocument = [this](QWidget*, const QString& docId) { helpRequests.push_back(docId); },
            .isTopmost = {},
            .debugLog = [this](const QString& line) { paneLog.push_back(line); },
        },
        window.get());
    // Each request is appended, so a test can check both that one came and what it carried. A test
    // that expects several clears the vector between them.
    QObject::connect(pane.get(), &GprProjectPane::openProjectRequested,
                     [this](const GprProject& project, const QStringList& paths) { opened.push_back({project, paths}); });
    pane->setGeometry(window->rect());
    pane->show();
    settle();
  }

  static void settle() { test_support::settlePosted(); }
  static bool settleUntil(const std::function<bool()>& done) { return test_support::settleUntil(done); }
  // Finds the dialog anew on each call and gives null when none is open, so tests can poll it and
  // need not keep a pointer past the dialog's closing.
  ProjectNameDialog* nameDialog() const { return test_support::nameDialogOf(window.get()); }
  DialogRoute* openDialog() const { return test_support::openDialogOf(window.get()); }
  // The index counts grid cells, and cell 0 holds the create card, so the first project is
  // card(1). The cast gives null for a cell that holds something other than a project card.
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }

  // A press where the user sees the widget, delivered to the window and so to the widget under the pointer.
  void clickThroughWindow(QWidget* target, std::optional<QPoint> at = std::nullopt) {
    ASSERT_NE(target, nullptr);
    // The optional point is in the target's own coordinates and the middle is used without one.
    // mapTo then turns it into window coordinates, which requires the target to sit somewhere
    // below the window.
    const QPoint local = at.value_or(target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window.get(), local));
    settle();
  }
  // Key presses carrying each character go to the widget holding the keyboard focus, as the window hands
  // them on (QTest's own typing knows only ASCII).
  void typeThroughWindow(const QString& text) {
    // The focused widget is read once, so the whole text goes to it even if a key moves the focus
    // on the way. Without any focus the helper stops, but the calling test goes on, since ASSERT
    // leaves only the function it stands in.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    for (const QChar character : text) {
      // The character travels in the event's text, which is what a line edit inserts, so the key
      // code can stay unknown for Chinese characters. Only the space gets its real key code.
      QKeyEvent press(QEvent::KeyPress, character == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier,
                      QString(character));
      QApplication::sendEvent(focused, &press);
      QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(character));
      QApplication::sendEvent(focused, &release);
    }
    settle();
  }
  // Sent to the window rather than to a widget, so Qt picks the receiver by focus as it does for a
  // real key press.
  void pressKeyThroughWindow(Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
    settle();
  }
  // A right click on the card through the window, then a click on the menu's item through the menu's own
  // popup window.
  void pickCardMenuItem(ProjectCard* target, const QString& item) {
    ASSERT_NE(target, nullptr);
    ContainerWithMore* container = target->container();
    // The point lies in the container's upper left corner, in its own coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, container->mapTo(window.get(), QPoint(20, 20)));
    settle();
    QMenu* menu = container->flyout().openMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is a popup with a window of its own, and the click below needs that window to be on
    // the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QStringList texts;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      texts << action->text();
      if (action->text() == item) chosen = action;
    }
    // Both the items and their order are compared, so adding an entry to the card's menu changes
    // the result of every test that picks from it.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("重命名"), QStringLiteral("删除")}));
    ASSERT_NE(chosen, nullptr);
    // actionGeometry answers in the menu's coordinates, which are also those of its popup window,
    // so no mapping is needed.
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    settle();
    EXPECT_FALSE(container->flyout().isOpen()) << "choosing closes the menu";
  }
  // Types over the focused name field's text and presses the dialog's confirm button.
  void confirmName(const QString& name) {
    ProjectNameDialog* dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->nameField()->hasFocus());
    dialog->nameField()->selectAll();
    pressKeyThroughWindow(Qt::Key_Delete);
    typeThroughWindow(name);
    clickThroughWindow(dialog->confirmButton());
  }

  // Writes the counts straight into the project's row with no faces or photos behind them, so a
  // test that uses it checks how stored counts are shown, not how they are counted. The creation
  // time is the test clock's present moment, which the card shows as just now.
  std::int64_t projectWithCounts(const QString& name, std::int64_t faces, std::int64_t photos) {
    const std::int64_t id = addGprProject(name, QString(), clock()->now().toMSecsSinceEpoch());
    exec(QStringLiteral("UPDATE gpr_projects SET group_face_count = %1, id_photo_count = %2 WHERE id = %3")
             .arg(faces)
             .arg(photos)
             .arg(id));
    return id;
  }
  // Gives the project a group photo that exists on disk, in a folder named after its id, so the id
  // must be known before the file is written. The file is 64 × 48, far from the stub's 800 × 450,
  // so the two cannot be mistaken for each other in a cover.
  std::int64_t projectWithGroupPhoto(const QString& name) {
    const std::int64_t id = addGprProject(name, QString());
    const QString folderPath = folder(QStringLiteral("gpr_%1").arg(id));
    makeFolder(folderPath);
    const QString photo = test_support::writeImageFile(folderPath + QStringLiteral("/group_photo.jpg"), QSize(64, 48), "JPG");
    await(store->setGroupImage(id, photo, std::nullopt, std::nullopt));
    return id;
  }
  // Writes a small picture below the temporary folder, creating missing parent folders, and
  // returns its full path. The format argument decides the encoding and the file name does not, so
  // callers pass "JPG" or "BMP" along with a matching extension.
  QString imageFile(const QString& relative, const char* format = "PNG") {
    const QString path = files.path() + u'/' + relative;
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    return test_support::writeImageFile(path, QSize(24, 18), format);
  }
  std::int64_t projectRows() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM gpr_projects")); }

  // Removed with its contents when the fixture is destroyed, so dropped pictures leave nothing
  // behind.
  QTemporaryDir files;
  EventBus events;
  std::unique_ptr<GprStoreRepository> store;
  std::unique_ptr<GprProjectController> controller;
  std::unique_ptr<QWidget> window;
  // Has the window as its parent and is also owned here, so it must go before the window: a window
  // destroyed first would delete it as a child and this pointer would delete it again. Declaring
  // it after the window gives that order even without TearDown.
  std::unique_ptr<GprProjectPane> pane;
  // Shared with the pane, so the messages it raises can be read here while the pane is still
  // alive.
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  std::vector<QString> helpRequests;
  std::vector<OpenedProject> opened;
  QStringList paneLog;
  QStringList controllerLog;
};

TEST_F(GprProjectPaneTest, HeaderNamesTheRosterAndItsTutorialButtonAsksForDocument0007) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("合影名单"));
  EXPECT_EQ(pane->titleLabel()->font().weight(), QFont::Bold);
  EXPECT_EQ(pane->subtitleLabel()->text(), QStringLiteral("导入合影与人物照，自动匹配姓名并导出 Excel 名单"));
  // pixelSize() is -1 for a font set in points, so this also fails if the title's size stops being
  // given in pixels.
  EXPECT_LT(pane->subtitleLabel()->font().pixelSize(), pane->titleLabel()->font().pixelSize());
  EXPECT_EQ(pane->tutorialButton()->text(), QStringLiteral("使用教程"));
  EXPECT_EQ(pane->tutorialButton()->toolTip(), QStringLiteral("查看教程"));
  EXPECT_FALSE(pane->tutorialButton()->icon().isNull());
  clickThroughWindow(pane->tutorialButton());
  EXPECT_EQ(helpRequests, std::vector<QString>{QStringLiteral("0007")});
}

// Builds cards directly, without pane or grid, so each gets an exact width instead of the one a
// layout would choose. Index 0 is therefore the first project in the controller's list and not the
// create card's cell.
TEST_F(GprProjectPaneTest, CardSizesAndTextsScaleWithTheCardWidth) {
  projectWithCounts(QStringLiteral("毕业合影"), 0, 0);
  await(controller->loadProjects());
  struct Case {
    double width;
    int namePixels;
    int countPixels;
    int datePixels;
    int peopleIcon;
    int contactIcon;
  };
  // All sizes follow width / 200. At 300 the factor is 1.5, so 14, 12 and 10 become 21, 18 and 15;
  // at 100 it is 0.5, which gives 7, 6 and 5.
  for (const Case& row : {Case{200, 14, 12, 10, 14, 12}, Case{300, 21, 18, 15, 21, 18}, Case{100, 7, 6, 5, 7, 6}}) {
    SCOPED_TRACE(row.width);
    // The height keeps the design ratio: 300 wide gives 300 × 174.5 / 200 = 261.75. The strip's
    // share then comes to 62 × 300 / 200 = 93.
    const QSizeF cell(row.width, row.width * kGprProjectCardDesignHeight / 200);
    const ProjectCardMetrics metrics = gprProjectCardMetrics(cell);
    EXPECT_NEAR(metrics.infoHeight, 62 * row.width / 200, 1e-9) << "the strip is 62 × h / 174.5";
    // Only the clock hook is filled, since nothing here clicks the card. The card needs the
    // present time to word its creation date.
    std::unique_ptr<ProjectCard> shown = buildGprProjectCard(*controller, 0, cell,
                                                             GprProjectCardHooks{.open = {}, .rename = {}, .remove = {}, .now = [this] { return clock()->now(); }});
    EXPECT_EQ(shown->nameLabel()->font().pixelSize(), row.namePixels);
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("groupFaceCount"))->font().pixelSize(), row.countPixels);
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("idPhotoCount"))->font().pixelSize(), row.countPixels);
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("createdAt"))->font().pixelSize(), row.datePixels);
    // Glyphs inside the cover are left out, because a card without a photo shows a placeholder
    // there that may draw icons of its own. What remains is the icons beside the counts, people
    // before contact.
    std::vector<std::pair<CardGlyph, int>> glyphs;
    for (CardGlyphWidget* glyph : shown->findChildren<CardGlyphWidget*>())
      if (!shown->cover()->isAncestorOf(glyph)) glyphs.emplace_back(glyph->glyph(), glyph->width());
    EXPECT_EQ(glyphs, (std::vector<std::pair<CardGlyph, int>>{{CardGlyph::Person, row.peopleIcon},
                                                              {CardGlyph::Contact, row.contactIcon}}));
  }
}

TEST_F(GprProjectPaneTest, CardsShowFaceAndPhotoCountsTheCreationTimeAndKeepTheDesignRatio) {
  projectWithCounts(QStringLiteral("空项目"), 0, 0);
  projectWithCounts(QStringLiteral("满项目"), 36, 12);
  showPane();
  ASSERT_EQ(pane->grid()->itemCount(), 3) << "the create card and two projects";
  EXPECT_NE(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), nullptr);
  // Collected by project name, so the checks hold whichever of the two cards comes first in the
  // grid.
  std::map<QString, std::pair<QString, QString>> counts;
  for (int i = 1; i <= 2; ++i) {
    ProjectCard* shown = card(i);
    ASSERT_NE(shown, nullptr);
    // Scales the card's real height back to a 200-wide card. Widgets have whole-pixel sizes, so
    // the ratio can miss 174.5 slightly, and the tolerance of 1 takes that up.
    EXPECT_NEAR(shown->height() * 200.0 / shown->width(), kGprProjectCardDesignHeight, 1);
    counts[shown->data().name()] = {shown->findChild<QLabel*>(QStringLiteral("groupFaceCount"))->text(),
                                    shown->findChild<QLabel*>(QStringLiteral("idPhotoCount"))->text()};
    // The row was stamped with the same clock that the pane reads, so no time has passed between
    // the two.
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("createdAt"))->toolTip(), QStringLiteral("刚刚"));
    EXPECT_NE(shown->findChild<QWidget*>(QStringLiteral("placeholderCover")), nullptr) << "no group photo, no cover";
  }
  EXPECT_EQ(counts[QStringLiteral("空项目")], std::make_pair(QStringLiteral("0"), QStringLiteral("0")));
  EXPECT_EQ(counts[QStringLiteral("满项目")], std::make_pair(QStringLiteral("36"), QStringLiteral("12")));
}

TEST_F(GprProjectPaneTest, AProjectWithAGroupPhotoShowsItsListCoverDecoded400PixelsWide) {
  projectWithGroupPhoto(QStringLiteral("有封面"));
  showPane();
  // Two waits are needed: the cover widget first has to take the placeholder's place, and its
  // picture is decoded only after that. The card is looked up on each try, since the update may
  // put another card in the cell.
  ASSERT_TRUE(settleUntil([this] { return card(1) && card(1)->findChild<FadeInImageWidget*>(QStringLiteral("photoCover")); }))
      << "the cover arriving after the list replaces the placeholder";
  auto* cover = card(1)->findChild<FadeInImageWidget*>(QStringLiteral("photoCover"));
  ASSERT_TRUE(settleUntil([cover] { return !cover->image().isNull(); }));
  EXPECT_EQ(cover->image().width(), 400) << "an 800-wide cover decoded at 400";
  EXPECT_EQ(card(1)->findChild<QWidget*>(QStringLiteral("placeholderCover")), nullptr);
}

// Each case drops paths, accepts the suggested name unchanged and compares what is handed on for
// import. The files cover an upper-case extension, .jpeg, a nested folder and a bitmap that must
// be left out.
TEST_F(GprProjectPaneTest, DropsSuggestANameAndHandThePhotosOnInPlainPathOrder) {
  showPane();
  const QString trip = files.path() + QStringLiteral("/班级合影");
  const QString upper = imageFile(QStringLiteral("班级合影/B.JPG"), "JPG");
  const QString a10 = imageFile(QStringLiteral("班级合影/a10.jpg"), "JPG");
  const QString a2 = imageFile(QStringLiteral("班级合影/a2.jpeg"), "JPG");
  const QString nested = imageFile(QStringLiteral("班级合影/sub/c.png"));
  imageFile(QStringLiteral("班级合影/d.bmp"), "BMP");
  const QString loose1 = imageFile(QStringLiteral("散图/y.png"));
  const QString loose2 = imageFile(QStringLiteral("散图/x.jpg"), "JPG");
  struct Case {
    const char* what;
    QStringList dropped;
    QString name;
    QStringList photos;
  };
  // Code-unit order is neither natural nor case-blind: "B.JPG" precedes "a10.jpg" because B is
  // 0x42 and a is 0x61, and "a10" precedes "a2" because the digit 1 is below 2. In the second case
  // y.png is dropped before x.jpg, so a result in drop order would show.
  const std::vector<Case> cases = {
      {"one folder: its name, its photos below it in code-unit order", {trip}, QStringLiteral("班级合影"),
       {upper, a10, a2, nested}},
      {"photos of one folder: that folder's name", {loose1, loose2}, QStringLiteral("散图"), {loose2, loose1}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // Only opened[0] is read below, so the previous case's entry has to go. The project it created
    // stays, which means the second drop lands on a pane that is no longer empty.
    opened.clear();
    test_support::dropPathsOn(pane->dropTarget(), row.dropped);
    // The dialog does not have to be there when the drop returns, so it is waited for before its
    // text is read.
    ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
    EXPECT_EQ(nameDialog()->nameField()->text(), row.name);
    clickThroughWindow(nameDialog()->confirmButton());
    ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].project.name, row.name);
    EXPECT_EQ(opened[0].importPaths, row.photos);
  }
}

TEST_F(GprProjectPaneTest, ADropWithoutJpegOrPngWarnsAndOpensNoDialog) {
  showPane();
  imageFile(QStringLiteral("只有位图/x.bmp"), "BMP");
  test_support::dropPathsOn(pane->dropTarget(), {files.path() + QStringLiteral("/只有位图")});
  // The warning is waited for first, because it shows that the drop has been dealt with. Checking
  // for a missing dialog straight after the drop would pass even if one opened later.
  ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars[0].content, QStringLiteral("未识别到支持的图片"));
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(GprProjectPaneTest, CreatingFromTheEmptyTileTrimsTheTypedNameAndOpensTheNewProject) {
  showPane();
  // With no project in the table the pane shows the empty state instead of the grid, so the create
  // tile is looked up there.
  ASSERT_EQ(pane->currentBody(), pane->emptyState());
  clickThroughWindow(pane->emptyState()->findChild<DashedCreateSquare*>());
  ProjectNameDialog* dialog = nameDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("创建新项目"));
  EXPECT_EQ(dialog->nameField()->placeholderText(), QStringLiteral("输入项目名称"));
  EXPECT_EQ(dialog->checkBox(), nullptr) << "the roster asks for nothing but the name";

  typeThroughWindow(QStringLiteral("   "));
  // Enter in the field submits just as the confirm button does, and blanks alone count as no name.
  pressKeyThroughWindow(Qt::Key_Return);
  ASSERT_EQ(bars->bars.size(), 1u);
  EXPECT_EQ(bars->bars[0].content, QStringLiteral("请输入项目名称"));
  // The same pointer is expected, so the dialog has to stay open rather than close and come back.
  EXPECT_EQ(nameDialog(), dialog) << "a blank name keeps the dialog open";

  // The field still holds three blanks, which confirmName deletes first. Only the outer blanks of
  // the new name are trimmed, so the one between the two words must survive.
  confirmName(QStringLiteral("  春季 运动会 "));
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(opened[0].project.name, QStringLiteral("春季 运动会"));
  EXPECT_TRUE(opened[0].importPaths.isEmpty());
  EXPECT_EQ(projectRows(), 1);
  // The new project has to be in the grid without the test loading again, next to the create card
  // in cell 0.
  ASSERT_NE(card(1), nullptr);
  EXPECT_EQ(card(1)->findChild<QLabel*>(QStringLiteral("groupFaceCount"))->text(), QStringLiteral("0"));
  EXPECT_EQ(card(1)->findChild<QLabel*>(QStringLiteral("idPhotoCount"))->text(), QStringLiteral("0"));
  EXPECT_NE(card(1)->findChild<QWidget*>(QStringLiteral("placeholderCover")), nullptr);
}

TEST_F(GprProjectPaneTest, RenamingWritesOnlyAChangedTrimmedName) {
  const std::int64_t id = projectWithCounts(QStringLiteral("原名"), 1, 1);
  // 5 is a mark no present-day clock would write, so a rename that touches the row and stamps it
  // shows up. It is set before showPane, ahead of the load.
  exec(QStringLiteral("UPDATE gpr_projects SET updated_at = 5 WHERE id = %1").arg(id));
  showPane();
  // The same name, the same name once trimmed, and blanks only. Each closes the dialog without a
  // write; the blank case differs from creating, where a blank name warns and keeps the dialog
  // open.
  for (const QString& name : {QStringLiteral("原名"), QStringLiteral(" 原名 "), QStringLiteral("  ")}) {
    SCOPED_TRACE(name.toStdString());
    pickCardMenuItem(card(1), QStringLiteral("重命名"));
    ASSERT_NE(nameDialog(), nullptr);
    EXPECT_EQ(nameDialog()->title(), QStringLiteral("重命名项目"));
    confirmName(name);
    // Waiting until the controller is idle gives an unwanted write time to land before the
    // timestamp is read.
    await(controller->idle());
    settle();
    EXPECT_EQ(openDialog(), nullptr);
  }
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM gpr_projects WHERE id = %1").arg(id)), 5) << "no write";

  // " 新名 " differs from the old name after trimming, so this time the row is written, and both the
  // table and the card must show it without the blanks.
  pickCardMenuItem(card(1), QStringLiteral("重命名"));
  confirmName(QStringLiteral(" 新名 "));
  ASSERT_TRUE(settleUntil([this] { return openDialog() == nullptr; }));
  await(controller->idle());
  settle();
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM gpr_projects WHERE id = %1").arg(id)), QStringLiteral("新名"));
  EXPECT_EQ(card(1)->nameLabel()->text(), QStringLiteral("新名"));
}

TEST_F(GprProjectPaneTest, DeletingAsksNamingTheProjectAndOnlyConfirmingRemovesIt) {
  projectWithCounts(QStringLiteral("旧照"), 0, 0);
  showPane();
  pickCardMenuItem(card(1), QStringLiteral("删除"));
  EXPECT_TRUE(test_support::dialogOfShowsText(window.get(), QStringLiteral("确认删除吗？")));
  EXPECT_TRUE(test_support::dialogOfShowsText(window.get(), QStringLiteral("确定要删除项目\"旧照\"吗？")));
  // The refusing button comes first, with a wait for the controller, so a deletion started in
  // spite of it would already show in the row count.
  clickThroughWindow(test_support::dialogButtonOf(window.get(), QStringLiteral("再想想")));
  await(controller->idle());
  EXPECT_EQ(projectRows(), 1);

  pickCardMenuItem(card(1), QStringLiteral("删除"));
  clickThroughWindow(test_support::dialogButtonOf(window.get(), QStringLiteral("确定")));
  // The controller's list, the table and the pane are checked in turn, because a deletion has to
  // reach all three. With the last project gone, the empty state returns.
  ASSERT_TRUE(settleUntil([this] { return controller->projects().empty(); }));
  EXPECT_EQ(projectRows(), 0);
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
}

// Uses panes made by the home frame's builder with a registry of its own, so the fixture's pane is
// never built and its controller plays no part beyond sharing the database. Requests are gathered
// in a separate vector for the same reason.
TEST_F(GprProjectPaneTest, TheHomeBuilderSharesOneControllerAndOpensTheClickedProject) {
  const std::int64_t id = projectWithCounts(QStringLiteral("首页"), 2, 0);
  ServiceRegistry registry;
  std::vector<OpenedProject> openedFromHome;
  const HomePaneBuilder build = gprHomePane(GprHomePaneDeps{
      .services = test_support::homePaneServicesOver(registry, database(), events, clock()),
      .openProject = [&openedFromHome](const GprProject& project,
                                       const QStringList& paths) { openedFromHome.push_back({project, paths}); },
  });
  std::unique_ptr<QWidget> first = build();
  auto* shown = qobject_cast<GprProjectPane*>(first.get());
  ASSERT_NE(shown, nullptr);
  GprProjectController* registered = registry.find<GprProjectController>();
  ASSERT_NE(registered, nullptr);
  // A second pane is built and destroyed at once. The lookup after it shows that building another
  // pane registers no second controller and that destroying one leaves the shared controller in
  // place.
  build().reset();
  EXPECT_EQ(registry.find<GprProjectController>(), registered) << "every pane finds the one controller";

  first->setParent(window.get());
  first->setGeometry(window->rect());
  first->show();
  // No load is called here, so the built pane has to start it. Not loading is not enough by
  // itself, as that is also true before a load begins, hence the second condition.
  ASSERT_TRUE(settleUntil([registered] { return !registered->isLoading() && !registered->projects().empty(); }));
  await(registered->idle());
  settle();
  auto* projectCard = qobject_cast<ProjectCard*>(shown->grid()->card(1));
  ASSERT_NE(projectCard, nullptr);
  clickThroughWindow(projectCard->container(), QPoint(30, 30));
  ASSERT_EQ(openedFromHome.size(), 1u);
  EXPECT_EQ(openedFromHome[0].project.id, id);
  // The pane uses the controller held by the registry, a local of this test, and is also a child
  // of the window. Deleting it here takes it out of the window before either of them goes.
  first.reset();
}

}  // namespace
}  // namespace gpr_project_pane_test
