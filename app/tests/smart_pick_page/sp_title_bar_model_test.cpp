// What the project page's title bar offers: nothing but the name without photos, the tools and the
// action group of each session state, the settings refused while a pick runs, the filter row once a mark
// exists or a session started, and its counted items following the marks.
#include <gtest/gtest.h>

#include "smart_pick/page/detail/sp_title_bar_model.h"
#include "smart_pick_controller/sp_detail_fixture.h"

namespace {

class SpTitleBarModelTest : public sp_test::SpDetailFixture {};

TEST_F(SpTitleBarModelTest, AProjectWithoutPhotosOffersNothingButItsName) {
  const SpTitleBarModel model = spTitleBarModel(*controller);
  EXPECT_FALSE(model.showsTools);
  EXPECT_FALSE(model.showsFilterRow);
  EXPECT_TRUE(model.actions.empty());
  EXPECT_TRUE(model.status.isEmpty());
}

TEST_F(SpTitleBarModelTest, EachSessionStateHasItsActionsAndTheFilterRowFollowsMarksAndSessions) {
  addShots(3);
  SpTitleBarModel model = spTitleBarModel(*controller);
  EXPECT_TRUE(model.showsTools);
  EXPECT_EQ(model.settingsTooltip, QStringLiteral("检测设置"));
  EXPECT_FALSE(model.showsFilterRow) << "never started and no marks";
  EXPECT_EQ(model.status, QStringLiteral("3 张照片"));
  EXPECT_EQ(model.actions, std::vector<SpTitleAction>{SpTitleAction::startPick});

  tick(controller->setManualFlagFromMenu(controller->images()[1].id, SpPhotoFilterKind::blur, true));
  model = spTitleBarModel(*controller);
  EXPECT_TRUE(model.showsFilterRow) << "a manual mark shows it";
  EXPECT_EQ(model.filterItems, (QStringList{QStringLiteral("全部 (3)"), QStringLiteral("闭眼 (0)"), QStringLiteral("模糊 (1)"),
                                            QStringLiteral("过曝 (0)"), QStringLiteral("欠曝 (0)"), QStringLiteral("重复 (0)")}));

  engine.holdAll = true;
  tick(controller->startSmartPick(page));
  ASSERT_TRUE(turnUntil([this] { return engine.waiting.size() == 3; }));
  model = spTitleBarModel(*controller);
  EXPECT_TRUE(model.settingsRefused);
  EXPECT_EQ(model.settingsTooltip, QStringLiteral("挑图进行中，请先停止挑图后再修改检测设置"));
  EXPECT_TRUE(model.showsFilterRow) << "running, marks cleared";
  EXPECT_EQ(model.status, QStringLiteral("正在分析（0 / 3）"));
  EXPECT_EQ(model.actions, std::vector<SpTitleAction>{SpTitleAction::stopPick});

  engine.outputs[QStringLiteral("2.jpg")].overexposed = true;
  engine.releaseWaiting();
  tick(controller->pickLoopEnded());
  model = spTitleBarModel(*controller);
  EXPECT_FALSE(model.settingsRefused);
  EXPECT_EQ(model.status, QStringLiteral("3 张照片，共 2 张正常"));
  EXPECT_EQ(model.actions, (std::vector<SpTitleAction>{SpTitleAction::reanalyze, SpTitleAction::exportPhotos}));
  EXPECT_EQ(model.filterItems[3], QStringLiteral("过曝 (1)"));
}

}  // namespace
