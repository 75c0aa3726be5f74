// The inpaint project pane over a real project list and database, driven through its window: the header
// with its green phrase and tutorial, a dropped folder that names the new project and travels to its editor
// with its photos, and the home frame's builder at the rail's index 7 opening a clicked card.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "inpaint/controller/ip_project_controller.h"
#include "inpaint/page/pane/ip_home_pane.h"
#include "inpaint/page/pane/ip_project_pane.h"
#include "ip_project_fixture.h"
#include "routes/service_registry.h"
#include "support/home_pane_probe.h"
#include "support/listed_pane_window_fixture.h"

namespace {

using IpPaneWindowFixture = test_support::ListedPaneWindowFixture<ip_test::IpProjectFixture, IpProjectController,
                                                                   IpProjectControllerDeps, IpProjectPane, IpProject>;

// Adds nothing to its base; it gives the long template fixture a short name for the tests and for
// gtest's filter.
class IpProjectPaneTest : public IpPaneWindowFixture {};

TEST_F(IpProjectPaneTest, TheHeaderNamesTheToolWithItsGreenPhraseAndTutorial) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("穿帮修复"));
  // The subtitle is rich text, so a document strips the markup to compare the wording, while the
  // colour is looked for in the raw HTML.
  QTextDocument shown;
  shown.setHtml(pane->subtitleLabel()->text());
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("涂抹消除穿帮区域，仅适合纯色背景修复"));
  EXPECT_TRUE(pane->subtitleLabel()->text().contains(QStringLiteral("#00E64B")));
  EXPECT_TRUE(pane->tutorialButton()->isVisible());
  // No row was added, so the pane shows its empty state as the body.
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
}

TEST_F(IpProjectPaneTest, ADroppedFolderNamesTheNewProjectWhoseEditorImportsItsPhotos) {
  showPane();
  // The folder has to exist before the two photos are written into it.
  ASSERT_TRUE(QDir().mkpath(files.path() + QStringLiteral("/婚礼")));
  const QStringList photos{photoFile(QStringLiteral("婚礼/1.jpg")), photoFile(QStringLiteral("婚礼/2.jpg"))};
  // Only the folder's path is dropped; the two photos have to be found inside it.
  test_support::dropPathsOn(pane->dropTarget(), {files.path() + QStringLiteral("/婚礼")});
  // The dialog appears some time after the drop, so the test waits for it instead of reading it at
  // once.
  ASSERT_TRUE(test_support::settleUntil([this] { return nameDialog() != nullptr; }));
  EXPECT_EQ(nameDialog()->title(), QStringLiteral("创建新项目"));
  EXPECT_EQ(nameDialog()->nameField()->text(), QStringLiteral("婚礼"));
  clickInWindow(nameDialog()->confirmButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.name, QStringLiteral("婚礼"));
  // The list comparison also fixes the order, 1.jpg before 2.jpg.
  EXPECT_EQ(opened[0].importPaths, photos);
  EXPECT_EQ(controller->projects().front().id, opened[0].project.id);
}

TEST_F(IpProjectPaneTest, TheHomePaneIsTheRailsSeventhAndOpensAClickedCard) {
  // The row goes in before the pane is built, so its first load already finds a project.
  const std::int64_t id = addRow(QStringLiteral("首页"), folder(QStringLiteral("首页")), 1);
  ServiceRegistry registry;
  std::vector<OpenedProject> fromHome;
  // The callback holds fromHome by reference, so the vector is declared first and has to outlive
  // the pane.
  const HomePaneBuilder build = ipHomePane(IpHomePaneDeps{
      .services = test_support::homePaneServicesOver(registry, database(), events, clock()),
      .openProject = [&fromHome](const IpProject& project, const QStringList& paths) {
        fromHome.push_back({project, paths});
      },
  });
  EXPECT_EQ(kIpPaneIndex, 7);
  std::unique_ptr<QWidget> first = build();
  auto* shown = qobject_cast<IpProjectPane*>(first.get());
  ASSERT_NE(shown, nullptr);
  // Looked up after build() has run; the test needs the controller itself to wait for its loading.
  IpProjectController* registered = registry.find<IpProjectController>();
  ASSERT_NE(registered, nullptr);
  // setParent() hides a widget, so show() has to follow it, and the geometry is set by hand to
  // fill the window.
  first->setParent(window.get());
  first->setGeometry(window->rect());
  first->show();
  // Not loading could also be true before the load has begun, so the wait asks for a project in
  // the list as well.
  ASSERT_TRUE(test_support::settleUntil(
      [registered] { return !registered->isLoading() && !registered->projects().empty(); }));
  await(registered->idle());
  test_support::settlePosted();
  // The only project sits at index 1, not 0; the cast gives null if another kind of card is there.
  auto* projectCard = qobject_cast<ProjectCard*>(shown->grid()->card(1));
  ASSERT_NE(projectCard, nullptr);
  if (const QByteArray shots = qgetenv("VEXILO_IP_SCREENSHOTS"); !shots.isEmpty()) {
    window->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("ip_pane.png")));
  }
  clickInWindow(projectCard->container(), QPoint(30, 30));
  ASSERT_EQ(fromHome.size(), 1u);
  EXPECT_EQ(fromHome[0].project.id, id);
  // Deleting the pane here takes it out of its parent window, so the window does not delete it a
  // second time.
  first.reset();
}

}  // namespace
