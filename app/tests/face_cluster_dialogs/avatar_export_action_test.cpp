// The page's avatar export: it asks, lets the user choose a folder, and only then exports behind the
// export progress dialog.
#include <QTemporaryDir>

#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster_dialogs/fc_dialogs_fixture.h"
#include "face_cluster/page/fc_avatar_export_action.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"

namespace fc_dialogs_test {
namespace {

class AvatarExportActionTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    ASSERT_TRUE(location.isValid());
    subscription = events.on(QStringLiteral("fc_export_progress"), [this](const QVariant& value) {
      progress.push_back(value.value<FcExportProgressEvent>().message);
      // The dialog hears the event first and starts closing; it is still there.
      progressDialogsAtEvents.push_back(static_cast<int>(window->findChildren<ExportProgressDialog*>().size()));
    });
    controller = openProject(project(QStringLiteral("P"), true));
  }

  // Starts the action and waits for its question.
  QCoro::Task<> start() {
    FcAvatarExportAction action{.controller = controller.get(), .events = &events, .pickers = services().pickers};
    auto running = action.run(window.get());
    EXPECT_TRUE(settleUntil([this] { return topRoute() != nullptr; }));
    return running;
  }

  QTemporaryDir location;
  std::unique_ptr<fc_detail_test::DetailHarness> controller;
  std::vector<QString> progress;
  std::vector<int> progressDialogsAtEvents;
  EventSubscription subscription;
};

TEST_F(AvatarExportActionTest, AsksFirstAndDecliningExportsNothing) {
  auto running = start();
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("导出所有头像")));
  EXPECT_TRUE(topTitleAndText().contains(QStringLiteral("将导出所有确定分类的人物头像（不包含疑似分类和未分类）。是否继续？")));
  clickTop(QStringLiteral("取消"));
  await(std::move(running));
  EXPECT_EQ(folderPicks, 0);
  EXPECT_TRUE(openRoutes().empty());
  EXPECT_TRUE(progress.empty());
}

TEST_F(AvatarExportActionTest, ACancelledFolderChoiceExportsNothing) {
  for (const std::optional<QString>& folder : {std::optional<QString>(), std::optional<QString>(QString())}) {
    pickedFolder = folder;
    const int picksBefore = folderPicks;
    auto running = start();
    clickTop(QStringLiteral("继续"));
    await(std::move(running));
    ASSERT_TRUE(settleUntil([&] { return folderPicks == picksBefore + 1; }));
    EXPECT_TRUE(openRoutes().empty());
  }
  EXPECT_TRUE(progress.empty());
}

TEST_F(AvatarExportActionTest, AChosenFolderGetsTheExportBehindItsProgressDialog) {
  pickedFolder = location.path();
  auto running = start();
  clickTop(QStringLiteral("继续"));
  await(std::move(running));
  ASSERT_TRUE(settleUntil([this] { return !progress.empty(); }));
  EXPECT_EQ(progressDialogsAtEvents.front(), 1);  // it listened before the first event
  // The project has no confirmed person: the export ends at once, and its last event closes the dialog.
  EXPECT_EQ(progress, std::vector<QString>{QStringLiteral("没有可导出的头像")});
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示 / 没有可导出的头像")});
  EXPECT_TRUE(openRoutes().empty());
}

}  // namespace
}  // namespace fc_dialogs_test
