// The export dialog, opened from a picked project's title bar and driven through the window: the ticked
// kinds and the count they select as a table, "导出" needing photos and, with companions, their folder, the
// companion texts of a project of JPEGs, a cancelled destination keeping the dialog, and an export that
// closes the dialog and copies exactly the selected photos into the project's export folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "page/component/common/dialog_route.h"
#include "smart_pick/page/dialogs/sp_export_photos_dialog.h"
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

  const QString destination = shots.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(destination));
  pickedFolder = destination;
  clickThroughWindow(dialog()->exportButton());
  ClockTicker ticker(clock(), 100);
  ASSERT_TRUE(turnUntil([&] { return !bars->bars.empty(); }));
  EXPECT_EQ(dialog(), nullptr);
  const QString folder = QDir(destination).filePath(QStringLiteral("外景_AI挑图导出"));
  EXPECT_EQ(exported(folder), (QStringList{"2.jpg", "3.jpg"})) << "the normal photos only";
  EXPECT_EQ(bars->bars.back().title, QStringLiteral("导出完成"));
  EXPECT_EQ(bars->bars.back().content, QStringLiteral("已导出至 ") + folder);
}

}  // namespace
