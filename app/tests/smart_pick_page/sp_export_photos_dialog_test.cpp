// The export dialog, opened from a picked project's title bar and driven through the window: the ticked
// kinds and the count they select as a table, "导出" needing photos and, with companions, their folder, the
// companion texts of a project of JPEGs, a cancelled destination keeping the dialog, and an export that
// closes the dialog and copies exactly the selected photos into the project's export folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "page/component/common/dialog_route.h"
#include "smart_pick/page/dialogs/sp_export_photos_dialog.h"
#include "smart_pick/page/grid/sp_grid_geometry.h"
#include "smart_pick_page/sp_page_fixture.h"

namespace {

using test_support::clickThroughWindow;

class SpExportPhotosDialogTest : public sp_test::SpPageFixture {
 protected:
  void SetUp() override {
    SpPageFixture::SetUp();
    addShots(3);
    openPage();
    pickToTheEnd();
    tick(shown().setManualFlagFromMenu(firstPhotoId(), SpPhotoFilterKind::blur, true));  // 1.jpg
    settle();
  }
  SpExportPhotosDialog* dialog() const {
    for (DialogRoute* route : pageView->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (route->isFinished()) continue;
      if (auto* shown = route->findChild<SpExportPhotosDialog*>()) return shown;
    }
    return nullptr;
  }
  void openDialog() {
    press(SpTitleAction::exportPhotos);
    ASSERT_TRUE(turnUntil([&] { return dialog() != nullptr; }));
    settle();
  }
  // Chooses a new folder "out" as the destination of an export through the dialog and waits for its notice;
  // returns the folder the photos go to.
  QString exportIntoNewFolder() {
    const QString destination = shots.filePath(QStringLiteral("out"));
    EXPECT_TRUE(QDir().mkpath(destination));
    pickedFolder = destination;
    clickThroughWindow(dialog()->exportButton());
    ClockTicker ticker(clock(), 100);
    EXPECT_TRUE(turnUntil([&] { return !bars->bars.empty(); }));
    return QDir(destination).filePath(QStringLiteral("外景_AI挑图导出"));
  }
  QStringList exported(const QString& folder) const {
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
  }
};

TEST_F(SpExportPhotosDialogTest, TheTickedKindsChooseTheCountAndWhetherExportIsOffered) {
  openDialog();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_TRUE(dialog()->kindBox(SpExportMarkKind::normal)->isChecked()) << "normal at first";
  EXPECT_EQ(dialog()->countLabel()->text(), QStringLiteral("符合条件：2 张"));
  EXPECT_EQ(dialog()->companionBox()->text(), QStringLiteral("同时导出同名 Raw 文件"));
  EXPECT_FALSE(dialog()->companionRow()->isVisible());
  struct Case {
    SpExportMarkKind toggled;
    QString count;
    bool offered;
  };
  for (const Case& row : {
           Case{SpExportMarkKind::normal, QStringLiteral("符合条件：0 张"), false},
           Case{SpExportMarkKind::blur, QStringLiteral("符合条件：1 张"), true},
           Case{SpExportMarkKind::normal, QStringLiteral("符合条件：3 张"), true},
           Case{SpExportMarkKind::blur, QStringLiteral("符合条件：2 张"), true},
       }) {
    SCOPED_TRACE(row.count.toStdString());
    clickThroughWindow(dialog()->kindBox(row.toggled));
    EXPECT_EQ(dialog()->countLabel()->text(), row.count);
    EXPECT_EQ(dialog()->exportButton()->isEnabled(), row.offered);
  }
}

TEST_F(SpExportPhotosDialogTest, CompanionsNeedTheirFolderBeforeExportIsOffered) {
  openDialog();
  clickThroughWindow(dialog()->companionBox());
  ASSERT_TRUE(dialog()->companionRow()->isVisible());
  EXPECT_EQ(dialog()->companionFolderField()->toolTip(), QStringLiteral("未选择"));
  EXPECT_FALSE(dialog()->exportButton()->isEnabled());
  pickedFolder.clear();  // the folder dialog cancelled
  clickThroughWindow(dialog()->chooseButton());
  EXPECT_FALSE(dialog()->exportButton()->isEnabled());
  pickedFolder = shots.filePath(QStringLiteral("raw"));
  clickThroughWindow(dialog()->chooseButton());
  EXPECT_EQ(dialog()->companionFolderField()->toolTip(), pickedFolder);
  EXPECT_TRUE(dialog()->exportButton()->isEnabled());
}

TEST_F(SpExportPhotosDialogTest, ACancelledDestinationKeepsTheDialogAndAChosenOneCopiesTheSelection) {
  openDialog();
  pickedFolder.clear();
  clickThroughWindow(dialog()->exportButton());
  settle();
  ASSERT_NE(dialog(), nullptr) << "no destination: the dialog stays";

  const QString folder = exportIntoNewFolder();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(exported(folder), (QStringList{"2.jpg", "3.jpg"})) << "the normal photos only";
  EXPECT_EQ(bars->bars.back().title, QStringLiteral("导出完成"));
  EXPECT_EQ(bars->bars.back().content, QStringLiteral("已导出至 ") + folder);
}

// Real photos, a text file named like one and a JPEG cut halfway: what the analysis could not read is not
// good. The title bar counts it apart, the grid chips it "无法读取", and the export of the normal photos
// leaves it out.
class SpUnreadablePhotoExportTest : public SpExportPhotosDialogTest {
 protected:
  void SetUp() override { sp_test::SpPageFixture::SetUp(); }
  QString debianPhotoAsJpeg(const QString& name, const QString& saved) {
    const QImage photo(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/") + name);
    EXPECT_FALSE(photo.isNull()) << name.toStdString() << " (python3-skimage)";
    const QString path = shots.filePath(saved);
    EXPECT_TRUE(photo.save(path, "JPEG", 90));
    return path;
  }
};

TEST_F(SpUnreadablePhotoExportTest, APhotoTheAnalysisCouldNotReadIsNeitherCountedNorExportedAsGood) {
  const QString astronaut = debianPhotoAsJpeg(QStringLiteral("astronaut.png"), QStringLiteral("astronaut.jpg"));
  const QString coffee = debianPhotoAsJpeg(QStringLiteral("coffee.png"), QStringLiteral("coffee.jpg"));
  const QString text = shots.filePath(QStringLiteral("说明.jpg"));
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("拍摄说明：先拍全家福，再拍单人照。\n").toUtf8());
  }
  QFile whole(coffee);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray cutBytes = whole.readAll().left(whole.size() / 2);
  const QString cut = shots.filePath(QStringLiteral("cut.jpg"));
  {
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cutBytes);
  }
  tick(controller->importImages({astronaut, coffee, text, cut}));
  await(controller->dimensionsFilled());
  engine.expectedCalls = 4;
  engine.failing = {QStringLiteral("说明.jpg"), QStringLiteral("cut.jpg")};  // as the engine refuses them
  openPage();
  pickToTheEnd();

  EXPECT_EQ(statusText(), QStringLiteral("4 张照片，共 2 张正常，2 张无法读取"));
  EXPECT_EQ(await(projects->getProject(projectId))->normalPhotoCount, 2);
  EXPECT_EQ(countWhere(QStringLiteral("analysis_state = 4")), 2);
  for (const SpImage& photo : shown().images()) {
    const bool unreadable = photo.path == text || photo.path == cut;
    SCOPED_TRACE(photo.path.toStdString());
    EXPECT_EQ(photo.isNormal(), !unreadable);
    EXPECT_EQ(spIssueChipTexts(photo).contains(QStringLiteral("无法读取")), unreadable);
  }
  openDialog();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->countLabel()->text(), QStringLiteral("符合条件：2 张"));
  EXPECT_EQ(exported(exportIntoNewFolder()), (QStringList{"astronaut.jpg", "coffee.jpg"}));
}

}  // namespace
