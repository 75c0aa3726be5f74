// The retouch project pane over a real project list controller and database, driven through its window:
// the header, the empty state and the grid (a new project first), the cards' mosaic covers and creation
// line, a double create, folders dropped on the list, opening a card, and the home frame's builder.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/create_project_card.h"
#include "page/component/project_card/project_list_body.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/page/pane/pr_home_pane.h"
#include "portrait_retouch/page/pane/pr_project_card.h"
#include "portrait_retouch/page/pane/pr_project_pane.h"
#include "pr_project_fixture.h"
#include "routes/service_registry.h"
#include "support/home_pane_probe.h"
#include "support/database_hold.h"
#include "support/project_pane_probe.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace {

// Runs the project pane in a window over a real controller and database, with info bars and opened
// projects recorded in place of being shown. Tests add rows and image files first, then call
// showPane(), which starts the controller, waits for its first load and connects the open signal
// to a list. Creating, dropping or clicking runs asynchronously, so the tests wait on a condition
// before they check. The last test instead builds the pane through the home frame's builder, which
// registers its own controller.
class PaneInfoBars final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  void releaseAllLoading() override {}
  std::vector<InfoBarOptions> bars;
};

// One request to open a project, with the photo paths the new page is to import. The paths are
// empty when the project came from the create dialog or a clicked card.
struct PaneOpenedProject {
  PrProject project;
  QStringList importPaths;
};

class PrProjectPaneTest : public pr_test::PrProjectFixture {
 protected:
  // The base fixture goes first because the image repository needs its database and clock.
  void SetUp() override {
    PrProjectFixture::SetUp();
    ASSERT_TRUE(files.isValid());
    images = std::make_unique<PrImageRepository>(database(), clock());
    window = std::make_unique<QWidget>();
    window->resize(1400, 800);
    window->show();
  }
  void TearDown() override {
    // The pane is a child of the window but owned by its own pointer. Deleting the window first
    // would delete the pane with it, and the pointer would then delete it again.
    pane.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The controller may still have work on the database after the pane is gone, so that work is
    // awaited before it is closed and the base fixture ends. The home pane test never creates this
    // controller, hence the check.
    if (controller) {
      await(controller->idle());
      controller->onClose();
    }
    controller.reset();
    ViewUtilLoading::releaseAll();
    PrProjectFixture::TearDown();
  }

  // Starts the controller, lets its first load end and shows the pane filling the window.
  void showPane() {
    controller = std::make_unique<PrProjectController>(PrProjectControllerDeps{
        .database = database(), .events = events, .clock = clock(), .debugLog = [](const QString&) {}});
    controller->onInit();
    ASSERT_TRUE(settleUntil([this] { return !controller->isLoading(); }));
    // The end of loading is not the end of the controller's work, so what still runs is awaited
    // before the pane is built.
    await(controller->idle());
    pane = std::make_unique<PrProjectPane>(
        PrPaneDeps{.controller = controller.get(),
                   .view = bars,
                   .clock = clock(),
                   .openHelpDocument = {},
                   .isTopmost = {},
                   .debugLog = [](const QString&) {}}, window.get());
    QObject::connect(pane.get(), &PrProjectPane::openProjectRequested,
                     [this](const PrProject& project, const QStringList& paths) { opened.push_back({project, paths}); });
    pane->setGeometry(window->rect());
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  // A project in its own folder with `photos` photos; its id.
  std::int64_t addProject(const QString& name, int photos = 0, std::int64_t createdAt = 1) {
    const QString path = folder(name);
    makeFolder(path);
    const std::int64_t id = addRow(name, path, createdAt);
    for (int i = 0; i < photos; ++i) {
      // Moves the clock on so that each photo is added at a later time than the one before.
      clock()->advanceBy(1);
      await(images->addImage(id, imageFile(QStringLiteral("%1_%2.png").arg(id).arg(i)), 1));
    }
    // The count is written straight into the row, so it agrees with the photos just added without
    // going through the controller.
    exec(QStringLiteral("UPDATE pr_projects SET image_count = %1 WHERE id = %2").arg(photos).arg(id));
    return id;
  }
  // The name may contain a subfolder, and the format is independent of the extension, so PNG data
  // can be stored under a .dng name.
  QString imageFile(const QString& name, QSize size = QSize(40, 30), const char* format = "PNG") {
    return test_support::writeImageFile(files.path() + u'/' + name, size, format);
  }

  static void settle() { test_support::settlePosted(); }
  static bool settleUntil(const std::function<bool()>& done) { return test_support::settleUntil(done); }
  ProjectNameDialog* nameDialog() const { return test_support::nameDialogOf(window.get()); }
  // Index 0 is the create card, for which this gives null. Projects start at index 1.
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }
  std::int64_t projectRows() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_projects")); }
  // Visibility is judged relative to the given widget, so the result does not depend on whether
  // its own parents are shown.
  QStringList labelTexts(const QWidget* widget) const {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
      if (label->isVisibleTo(widget) && !label->text().isEmpty()) texts << label->text();
    return texts;
  }

  QTemporaryDir files;
  EventBus events;
  std::unique_ptr<PrImageRepository> images;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<PrProjectController> controller;
  std::unique_ptr<PrProjectPane> pane;
  // Shared with the pane, which reports through it while the test reads what was recorded.
  std::shared_ptr<PaneInfoBars> bars = std::make_shared<PaneInfoBars>();
  std::vector<PaneOpenedProject> opened;
};

TEST_F(PrProjectPaneTest, HeaderNamesTheToolWithItsBetaGlyphAndOffersNoTutorial) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("人像初修"));
  EXPECT_EQ(pane->titleLabel()->font().pixelSize(), 18);
  EXPECT_EQ(pane->titleLabel()->font().weight(), QFont::Bold);
  EXPECT_EQ(pane->subtitleLabel()->text(), QStringLiteral("通过磨皮、美白、面部重塑、瘦身等，达到初修效果"));
  EXPECT_EQ(pane->subtitleLabel()->font().pixelSize(), 12);
  auto* badge = pane->findChild<QLabel*>(QStringLiteral("betaBadge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->pixmap().isNull());
  EXPECT_GT(badge->geometry().left(), pane->titleLabel()->geometry().right()) << "after the title";
  EXPECT_EQ(pane->tutorialButton(), nullptr);
}

TEST_F(PrProjectPaneTest, AnEmptyListInvitesTheFirstProjectAndACreatedOneShowsFirstAfterTheCreateCard) {
  showPane();
  ASSERT_EQ(pane->currentBody(), pane->emptyState());
  EXPECT_TRUE(labelTexts(pane->emptyState()).contains(QStringLiteral("点击创建项目")));
  auto* square = pane->emptyState()->findChild<DashedCreateSquare*>();
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->size(), QSize(200, 200));

  QTest::mouseClick(square, Qt::LeftButton);
  ASSERT_NE(nameDialog(), nullptr);
  EXPECT_EQ(nameDialog()->title(), QStringLiteral("创建新项目"));
  // The spaces around the name are there to be trimmed before the project is stored.
  nameDialog()->nameField()->setText(QStringLiteral("  婚礼  "));
  QTest::mouseClick(nameDialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.name, QStringLiteral("婚礼")) << "trimmed";
  EXPECT_TRUE(opened[0].importPaths.isEmpty());
  settle();
  ASSERT_EQ(pane->currentBody(), pane->grid());
  // The create card keeps the first place in the grid, and the new project follows at 1.
  EXPECT_NE(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), nullptr);
  ASSERT_NE(card(1), nullptr);
  EXPECT_EQ(card(1)->data().name(), QStringLiteral("婚礼"));
}

TEST_F(PrProjectPaneTest, ANewProjectIsListedBeforeOlderOnes) {
  // Stored with creation time 1, the older of the two, so it has to move to the second project
  // place once the other is created.
  addProject(QStringLiteral("去年"), 0, 1);
  showPane();
  pane->showCreateProjectDialog();
  ASSERT_NE(nameDialog(), nullptr);
  nameDialog()->nameField()->setText(QStringLiteral("今年"));
  QTest::mouseClick(nameDialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  settle();
  ASSERT_NE(card(1), nullptr);
  ASSERT_NE(card(2), nullptr);
  EXPECT_EQ(card(1)->data().name(), QStringLiteral("今年"));
  EXPECT_EQ(card(2)->data().name(), QStringLiteral("去年"));
}

TEST_F(PrProjectPaneTest, CardsAreSquareWithTheMosaicOfTheFirstThreePhotosAndTheCountOverTheThird) {
  struct Case {
    int photos;
    std::size_t cells;
    QString veil;
  };
  // Each case gives the photo count, the expected tiles and the text over the last tile. Three
  // photos fill the mosaic without a text, while five still give three tiles and the text 共5张.
  const std::vector<Case> cases{{0, 0, {}}, {2, 2, {}}, {3, 3, {}}, {5, 3, QStringLiteral("共5张")}};
  // Creation times fall from 10 to 7, and the newest project is listed first, so case i ends up at
  // card i + 1.
  for (std::size_t i = 0; i < cases.size(); ++i) addProject(QStringLiteral("项目%1").arg(i), cases[i].photos, 10 - i);
  showPane();
  // The project without photos gets no entry among the images, so four projects give three
  // entries.
  ASSERT_TRUE(settleUntil([this, n = cases.size()] { return controller->projectImages().size() == n - 1; }));
  settle();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].photos);
    ProjectCard* shown = card(static_cast<int>(i) + 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width(), shown->height()) << "square cards";
    if (cases[i].photos == 0) {
      EXPECT_EQ(shown->cover()->objectName(), QStringLiteral("placeholderCover"));
      continue;
    }
    ASSERT_EQ(shown->cover()->objectName(), QStringLiteral("photoCover"));
    auto* mosaic = qobject_cast<ProjectMosaicCover*>(shown->cover());
    ASSERT_NE(mosaic, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(mosaic->tileCount()), cases[i].cells);
    EXPECT_EQ(mosaic->veilText(), cases[i].veil);
  }
  // value(0) gives an empty string when no label matches, so a missing creation line fails the
  // next check and does not crash.
  const QString line = labelTexts(card(1)).filter(QStringLiteral("创建于 ")).value(0);
  EXPECT_TRUE(line.startsWith(QStringLiteral("创建于 "))) << line.toStdString();
}

TEST(PrProjectCardMetrics, TheDesignCardIsTwoTwentySquareWithASixtyTwoStripAndScalesWithItsCell) {
  const ProjectCardMetrics design = prProjectCardMetrics(QSizeF(220, 220));
  EXPECT_EQ(design.size, QSizeF(220, 220));
  EXPECT_DOUBLE_EQ(design.infoHeight, 62);
  EXPECT_DOUBLE_EQ(design.scale, 1);
  EXPECT_EQ(design.nameWeight, QFont::DemiBold);
  const ProjectCardMetrics wide = prProjectCardMetrics(QSizeF(330, 330));
  // The strip grows with the cell: 330 / 220 is 1.5, and 62 times 1.5 is 93.
  EXPECT_DOUBLE_EQ(wide.infoHeight, 93);
  EXPECT_DOUBLE_EQ(wide.scale, 1.5);
}

TEST_F(PrProjectPaneTest, PressingCreateTwiceMakesOneProject) {
  showPane();
  const std::int64_t before = projectRows();
  pane->showCreateProjectDialog();
  ProjectNameDialog* dialog = nameDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->nameField()->setText(QStringLiteral("一次"));
  {
    // Holds the database so that the first create cannot finish. The dialog stays open and busy
    // while the second click and the Return key arrive.
    test_support::DatabaseHold hold(database());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialog->isBusy());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    hold.release();
  }
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  // Waits for the controller to finish, so a second project, had one been started, would already
  // be in the table when the rows are counted.
  await(controller->idle());
  settle();
  EXPECT_EQ(projectRows(), before + 1);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PrProjectPaneTest, ADroppedFolderNamesTheProjectAndItsPhotosTravelToTheNewPage) {
  showPane();
  const QString trip = files.path() + QStringLiteral("/海边写真");
  ASSERT_TRUE(QDir().mkpath(trip));
  const QString second = imageFile(QStringLiteral("海边写真/b.png"));
  const QString first = imageFile(QStringLiteral("海边写真/a.jpg"), QSize(20, 20), "JPG");
  // PNG data under a camera RAW extension. It is expected in the import list, so the choice at
  // this stage goes by the name and not the content.
  const QString raw = imageFile(QStringLiteral("海边写真/c.dng"), QSize(20, 20), "PNG");
  imageFile(QStringLiteral("海边写真/d.bmp"), QSize(20, 20), "BMP");
  test_support::dropPathsOn(pane->dropTarget(), {trip});
  // The dialog does not have to be open when the drop returns, so the test waits for it.
  ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
  EXPECT_EQ(nameDialog()->nameField()->text(), QStringLiteral("海边写真"));
  QTest::mouseClick(nameDialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.name, QStringLiteral("海边写真"));
  // The files were written as b, a, c and come back as a, b, c, sorted by name.
  EXPECT_EQ(opened[0].importPaths, (QStringList{first, second, raw})) << "JPEG, PNG and camera RAW, not BMP";
}

TEST_F(PrProjectPaneTest, ADropWithoutASupportedPhotoWarnsAndOpensNothing) {
  showPane();
  const QString other = files.path() + QStringLiteral("/bmp_only");
  ASSERT_TRUE(QDir().mkpath(other));
  imageFile(QStringLiteral("bmp_only/x.bmp"), QSize(10, 10), "BMP");
  test_support::dropPathsOn(pane->dropTarget(), {other});
  // Waits for the warning first. Only then does the absence of a dialog show that the drop was
  // turned down and not merely still being looked at.
  ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars[0].content, QStringLiteral("未识别到支持的图片"));
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(test_support::openDialogOf(window.get()), nullptr);
}

TEST_F(PrProjectPaneTest, TheHomePaneBuilderFindsOneRegisteredControllerAndOpensAClickedCard) {
  const std::int64_t id = addProject(QStringLiteral("首页"));
  ServiceRegistry registry;
  std::vector<PaneOpenedProject> openedFromHome;
  const HomePaneBuilder build = prHomePane(PrHomePaneDeps{
      .services = test_support::homePaneServicesOver(registry, database(), events, clock()),
      .openProject = [&openedFromHome](const PrProject& project,
                                       const QStringList& paths) { openedFromHome.push_back({project, paths}); },
  });
  std::unique_ptr<QWidget> first = build();
  auto* shown = qobject_cast<PrProjectPane*>(first.get());
  ASSERT_NE(shown, nullptr);
  PrProjectController* registered = registry.find<PrProjectController>();
  ASSERT_NE(registered, nullptr);
  // The second pane is a temporary, destroyed at the end of this statement. The controller stays
  // registered and is the same one afterwards.
  EXPECT_NE(build(), nullptr);
  EXPECT_EQ(registry.find<PrProjectController>(), registered) << "every pane finds the one controller";

  // The window becomes the parent, but the local pointer remains the owner and has to delete the
  // pane before the window goes.
  first->setParent(window.get());
  first->setGeometry(window->rect());
  first->show();
  // Nothing here calls showPane(), so the test itself waits until the registered controller has
  // loaded the stored project.
  ASSERT_TRUE(settleUntil([registered] { return !registered->isLoading() && !registered->projects().empty(); }));
  settle();
  auto* shownCard = qobject_cast<ProjectCard*>(shown->grid()->card(1));
  ASSERT_NE(shownCard, nullptr);
  QTest::mouseClick(shownCard->container(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  ASSERT_EQ(openedFromHome.size(), 1u);
  EXPECT_EQ(openedFromHome[0].project.id, id);
  EXPECT_TRUE(openedFromHome[0].importPaths.isEmpty());
  // The pane goes before its controller, and the controller's remaining work is awaited while the
  // registry and the database still exist.
  first.reset();
  await(registered->idle());
}

}  // namespace
