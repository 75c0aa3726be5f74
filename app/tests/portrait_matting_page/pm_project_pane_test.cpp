// The matting project pane over a real project list and database, driven through its window: the header,
// a dropped folder that names the new project and travels to its page, one project for two quick presses,
// creation waiting for the list, the square cards with their mosaic and creation line, and the home
// frame's builder over the one registered controller.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/create_project_card.h"
#include "pm_project_fixture.h"
#include "portrait_matting/controller/pm_project_controller.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/page/pane/pm_home_pane.h"
#include "portrait_matting/page/pane/pm_project_pane.h"
#include "routes/service_registry.h"
#include "support/home_pane_probe.h"
#include "support/database_hold.h"
#include "support/listed_pane_window_fixture.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"

namespace pm_pane_test {
namespace {

using PmPaneWindowFixture = test_support::ListedPaneWindowFixture<pm_test::PmProjectFixture, PmProjectController,
                                                                   PmProjectControllerDeps, PmProjectPane, PmProject>;

// Adds a photo repository to the shared pane fixture, on the same database and clock that the
// pane's controller works with. Tests can therefore seed photos before the pane is shown and then
// check what its cards make of them.
class PmProjectPaneTest : public PmPaneWindowFixture {
 protected:
  void SetUp() override {
    PmPaneWindowFixture::SetUp();
    // The base set-up has to run first, because the repository is built from its database() and
    // clock().
    images = std::make_unique<PmImageRepository>(database(), clock());
  }
  void TearDown() override {
    PmPaneWindowFixture::TearDown();
    images.reset();
  }

  static bool settleUntil(const std::function<bool()>& done) { return test_support::settleUntil(done); }
  // Sets the field's text directly, without key presses. A missing dialog fails the ASSERT, which
  // returns from this helper only and not from the calling test.
  void typeName(const QString& name) const {
    ASSERT_NE(nameDialog(), nullptr);
    nameDialog()->nameField()->setText(name);
  }
  // Moves the clock on by 1 before each insert, so no two photos are added at the same reading,
  // and awaits each insert before starting the next. The project id in the file name keeps
  // projects apart: project 7 with a count of 2 gets p7_0.jpg and p7_1.jpg.
  void addPhotos(std::int64_t projectId, int count) {
    for (int i = 0; i < count; ++i) {
      clock()->advanceBy(1);
      await(images->addImage(projectId, photoFile(QStringLiteral("p%1_%2.jpg").arg(projectId).arg(i)), 1));
    }
  }
  // Counts rows in the table itself, not the controller's list, so a duplicate or early write
  // shows even if the list has not caught up with it.
  std::int64_t projectRows() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM pm_projects")); }

  std::unique_ptr<PmImageRepository> images;
};

TEST_F(PmProjectPaneTest, HeaderNamesTheToolWithItsLineAndNoTutorial) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("人像抠图"));
  EXPECT_EQ(pane->titleLabel()->font().pixelSize(), 18);
  EXPECT_EQ(pane->titleLabel()->font().weight(), QFont::Bold);
  // The label's text is read as HTML and reduced to plain text, so the comparison covers the words
  // a user sees and ignores any markup around them.
  QTextDocument shown;
  shown.setHtml(pane->subtitleLabel()->text());
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("AI智能抠图，一键替换证件照背景"));
  EXPECT_EQ(pane->subtitleLabel()->font().pixelSize(), 12);
  EXPECT_FALSE(pane->tutorialButton()->isVisible());
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
}

TEST_F(PmProjectPaneTest, AFolderOfThreeJpegsAndATextFileNamesTheDialogAndTheNewPageImportsTheThree) {
  showPane();
  ASSERT_TRUE(QDir().mkpath(files.path() + QStringLiteral("/客户A")));
  const QStringList photos{photoFile(QStringLiteral("客户A/1.jpg")), photoFile(QStringLiteral("客户A/2.jpg")),
                           photoFile(QStringLiteral("客户A/3.jpg"))};
  QFile notes(files.path() + QStringLiteral("/客户A/说明.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("not a photo");
  notes.close();

  // Only the folder's path is dropped, so the pane has to look inside it for the photos and take
  // the project's name from the folder.
  test_support::dropPathsOn(pane->dropTarget(), {files.path() + QStringLiteral("/客户A")});
  ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
  EXPECT_EQ(nameDialog()->title(), QStringLiteral("创建新项目"));
  EXPECT_EQ(nameDialog()->nameField()->text(), QStringLiteral("客户A"));
  clickInWindow(nameDialog()->confirmButton());
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.name, QStringLiteral("客户A"));
  // Comparing whole lists checks three things at once: all three photos arrive, they keep the
  // order 1, 2, 3, and the text file is left out.
  EXPECT_EQ(opened[0].importPaths, photos);
  EXPECT_EQ(controller->projects().front().id, opened[0].project.id) << "listed first";
}

TEST_F(PmProjectPaneTest, ADropWithoutPhotosWarnsAndCreatesNothing) {
  showPane();
  ASSERT_TRUE(QDir().mkpath(files.path() + QStringLiteral("/空")));
  test_support::dropPathsOn(pane->dropTarget(), {files.path() + QStringLiteral("/空")});
  // The warning is awaited before the dialog is checked. Straight after the drop a null dialog
  // would prove nothing, as the folder might not have been examined yet.
  ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars[0].content, QStringLiteral("未识别到支持的图片"));
  EXPECT_EQ(nameDialog(), nullptr);
}

TEST_F(PmProjectPaneTest, TwoQuickPressesOfCreateMakeOneProject) {
  showPane();
  clickInWindow(pane->emptyState()->findChild<DashedCreateSquare*>());
  typeName(QStringLiteral("一次"));
  {
    // While the hold lasts the creation cannot finish, so the dialog stays open and busy and the
    // second press lands in the middle of the first one's work.
    test_support::DatabaseHold hold(database());
    QPushButton* create = nameDialog()->confirmButton();
    // The point is worked out once in window coordinates and both presses go to the window, not to
    // the button. Each press is thus routed like a real click, whatever state the button is in by
    // then.
    const QPoint at = create->mapTo(window.get(), create->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    EXPECT_TRUE(nameDialog()->isBusy());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    // Must come before the wait below, since no project can open while the database is held.
    hold.release();
  }
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  // Waiting for the controller to go idle gives a wrongly queued second creation time to write its
  // row, so the count of 1 is not merely taken too early.
  await(controller->idle());
  settle();
  EXPECT_EQ(projectRows(), 1);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].importPaths.isEmpty()) << "no drop, nothing to import";
}

TEST_F(PmProjectPaneTest, CreatingWhileTheListLoadsWaitsForTheLoadThenPutsTheProjectFirst) {
  makeFolder(folder(QStringLiteral("旧")));
  addRow(QStringLiteral("旧"), folder(QStringLiteral("旧")), 1);
  showPane();
  clickInWindow(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)));
  typeName(QStringLiteral("新"));
  test_support::DatabaseHold hold(database());
  // The load starts under the hold and therefore stays unfinished. Its result is kept so that the
  // test can await it once the hold is released.
  auto loading = controller->loadProjects();
  ASSERT_TRUE(controller->isLoading());
  clickInWindow(nameDialog()->confirmButton());
  EXPECT_EQ(clock()->pendingTimers(), 1u) << "polls the list every 50 ms";
  clock()->advanceBy(50);
  settle();
  EXPECT_EQ(clock()->pendingTimers(), 1u) << "still loading: it looks again";
  hold.release();
  await(std::move(loading));
  // The load has ended, but the clock has not moved since the last look, so the waiting creation
  // cannot know it yet and the old project is still the only row. The next 50 ms step lets it look
  // again and go ahead.
  EXPECT_EQ(projectRows(), 1) << "nothing written while the list loaded";
  clock()->advanceBy(50);
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  ASSERT_EQ(controller->projects().size(), 2u);
  EXPECT_EQ(controller->projects()[0].name, QStringLiteral("新"));
  EXPECT_EQ(controller->projects()[1].name, QStringLiteral("旧"));
}

TEST_F(PmProjectPaneTest, CardsAreSquareWithTheirFirstThreePhotosAndTheCountBeyondThree) {
  // One row for each kind of cover: cells is the photo count capped at three, and the veil appears
  // only above three. It gives the total and not the remainder, so five photos read 5 and not 2.
  struct Case {
    const char* name;
    int photos;
    int cells;
    QString veil;  // empty: none
  };
  const std::vector<Case> cases{{"五张", 5, 3, QStringLiteral("共5张")},
                                {"三张", 3, 3, QString()},
                                {"两张", 2, 2, QString()},
                                {"空", 0, 0, QString()}};
  for (const Case& row : cases) {
    const std::int64_t id = addRow(QString::fromUtf8(row.name), folder(QString::fromUtf8(row.name)), 1700000000000);
    addPhotos(id, row.photos);
    // Writes the stored count directly, so that it agrees with the photos just added when the pane
    // reads the project.
    exec(QStringLiteral("UPDATE pm_projects SET image_count = %1 WHERE id = %2").arg(row.photos).arg(id));
  }
  showPane();
  // Four projects plus the create card, which sits at index 0; the loop below therefore starts at
  // 1.
  ASSERT_EQ(pane->grid()->itemCount(), 5);
  for (int index = 1; index <= 4; ++index) {
    ProjectCard* shown = card(index);
    ASSERT_NE(shown, nullptr);
    // Cards are matched to their rows by name, so the test does not depend on the order in which
    // the list shows them.
    const auto match = std::find_if(cases.begin(), cases.end(), [shown](const Case& c) {
      return QString::fromUtf8(c.name) == shown->data().name();
    });
    ASSERT_NE(match, cases.end());
    SCOPED_TRACE(match->name);
    EXPECT_EQ(shown->width(), shown->height()) << "square";
    QWidget* cover = shown->cover();
    ASSERT_NE(cover, nullptr);
    auto* mosaic = qobject_cast<ProjectMosaicCover*>(cover);
    // A cover that is not a mosaic counts as no tiles and no veil, which lets the same two checks
    // serve the empty project as well.
    EXPECT_EQ(mosaic ? mosaic->tileCount() : 0, match->cells);
    EXPECT_EQ(mosaic ? mosaic->veilText() : QString(), match->veil);
    if (match->cells == 0) {
      EXPECT_EQ(cover->objectName(), QStringLiteral("placeholderCover"));
    }
    auto* created = shown->findChild<QLabel*>(QStringLiteral("createdAt"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->toolTip().startsWith(QStringLiteral("创建于 "))) << created->toolTip().toStdString();
    // The prefix is four characters long, counting its trailing space, so anything longer has text
    // after it.
    EXPECT_GT(created->toolTip().size(), 4) << "the time follows";
  }
}

TEST_F(PmProjectPaneTest, TheHomePaneIsTheRailsEighthAndEveryBuildFindsTheOneController) {
  const std::int64_t id = addRow(QStringLiteral("首页"), folder(QStringLiteral("首页")), 1);
  ServiceRegistry registry;
  std::vector<OpenedProject> fromHome;
  const HomePaneBuilder build = pmHomePane(PmHomePaneDeps{
      .services = test_support::homePaneServicesOver(registry, database(), events, clock()),
      .openProject = [&fromHome](const PmProject& project, const QStringList& paths) {
        fromHome.push_back({project, paths});
      },
  });
  EXPECT_EQ(kPmPaneIndex, 8);
  std::unique_ptr<QWidget> first = build();
  auto* shown = qobject_cast<PmProjectPane*>(first.get());
  ASSERT_NE(shown, nullptr);
  PmProjectController* registered = registry.find<PmProjectController>();
  ASSERT_NE(registered, nullptr);
  // The second pane is a temporary that dies at the end of this statement. The registered
  // controller must be the same object afterwards, so it can neither be replaced by a second build
  // nor go away with a pane.
  EXPECT_NE(build(), nullptr);
  EXPECT_EQ(registry.find<PmProjectController>(), registered);

  first->setParent(window.get());
  first->setGeometry(window->rect());
  first->show();
  // Not loading is also true before a load has begun, so the list must be non-empty too before the
  // card is looked up.
  ASSERT_TRUE(settleUntil([registered] { return !registered->isLoading() && !registered->projects().empty(); }));
  await(registered->idle());
  settle();
  auto* projectCard = qobject_cast<ProjectCard*>(shown->grid()->card(1));
  ASSERT_NE(projectCard, nullptr);
  clickInWindow(projectCard->container(), QPoint(30, 30));
  ASSERT_EQ(fromHome.size(), 1u);
  EXPECT_EQ(fromHome[0].project.id, id);
  // The pane was given the window as its parent while the unique_ptr still owns it. Deleting it
  // here takes it out of the window's children, so the window does not delete it a second time.
  first.reset();
}

}  // namespace
}  // namespace pm_pane_test
