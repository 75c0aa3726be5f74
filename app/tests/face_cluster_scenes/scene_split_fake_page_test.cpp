// The scene split flow against a fake page: what it asks the page (options, the split's progress, the
// editor) and tells it, on the main path, when the options are declined, when the page has gone, and when
// the stored labels do not fit the photos.
#include <gtest/gtest.h>

#include <exception>

#include "face_cluster_controllers/recording_flow_page.h"
#include "face_cluster_scenes/scene_split_fixture.h"

namespace fc_scenes_test {
namespace {

using bridge::FunctionId;

// Answers the options with `options`, follows the split as its progress dialog does (the stream to its
// end, then the store, whose failure it keeps) and records the editors asked for.
class FakeSceneSplitPage final : public FcSceneSplitFlow::Page, public RecordingFlowPage {
 public:
  QCoro::Task<std::optional<FcSceneSplitOptions>> askSplitOptions(QString title) override {
    askedTitles.push_back(title);
    co_return options;
  }
  QCoro::Task<bool> followSplit(EngineStream<bridge::ClusterProgress> stream, FcSceneSplitFlow::Action store) override {
    ++splitsFollowed;
    while (true) {
      auto next = stream.next();
      if (!co_await next) break;
    }
    try {
      auto storing = store();
      co_await storing;
    } catch (const std::exception& error) {
      storeFailures.push_back(QString::fromUtf8(error.what()));
      co_return false;
    }
    co_return true;
  }
  QCoro::Task<> editScenes(std::int64_t projectId, FcSceneSplitFlow::Action) override {
    editorsOpened.push_back(projectId);
    co_return;
  }

  std::optional<FcSceneSplitOptions> options = FcSceneSplitOptions{FcSceneSplitMode::whole, 0.3};
  std::vector<QString> askedTitles;
  int splitsFollowed = 0;
  std::vector<QString> storeFailures;
  std::vector<std::int64_t> editorsOpened;
};

class SceneSplitFakePageTest : public SceneSplitTest {
 protected:
  void SetUp() override {
    SceneSplitTest::SetUp();
    projectId = addProject(QStringLiteral("春游"));
    for (int i = 1; i <= 3; ++i) addImage(projectId, QStringLiteral("/p/%1.jpg").arg(i), i);
  }

  std::shared_ptr<FakeSceneSplitPage> page = std::make_shared<FakeSceneSplitPage>();
  std::int64_t projectId = 0;
};

TEST_F(SceneSplitFakePageTest, ASplitAsksTheOptionsFollowsTheSplitTellsItWasSavedAndOpensTheEditor) {
  auto controller = makeSplitController(projectId);
  QCoro::Task<bool> run = controller->sceneSplit().run(page);
  const SplitCall call = awaitSplitCall();
  EXPECT_EQ(call.mode, 0u);
  EXPECT_EQ(call.sensitivity, 0.3);
  finishSplit(call, {0, 0, -1});
  EXPECT_TRUE(await(std::move(run)));

  EXPECT_EQ(page->askedTitles, (std::vector<QString>{QStringLiteral("拆分场景")}));
  EXPECT_EQ(page->splitsFollowed, 1);
  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("完成/场景拆分已保存")}));
  EXPECT_EQ(page->editorsOpened, (std::vector<std::int64_t>{projectId}));
  EXPECT_EQ(storedGroups(projectId).size(), 2u);
  EXPECT_TRUE(controller->project().isSceneSplit);
}

TEST_F(SceneSplitFakePageTest, DeclinedOptionsAndAGonePageEndTheFlowBeforeTheEngine) {
  struct Case {
    const char* name;
    bool declines;
    bool pageGone;
    std::size_t asked;
  };
  for (const Case& c : {Case{"declined", true, false, 1}, Case{"page gone", false, true, 0}}) {
    SCOPED_TRACE(c.name);
    page = std::make_shared<FakeSceneSplitPage>();
    if (c.declines) page->options.reset();
    page->open = !c.pageGone;
    auto controller = makeSplitController(projectId);
    EXPECT_FALSE(await(controller->sceneSplit().run(page)));
    EXPECT_EQ(page->askedTitles.size(), c.asked);
    EXPECT_EQ(page->splitsFollowed, 0);
    EXPECT_TRUE(page->notices.empty());
    EXPECT_TRUE(page->editorsOpened.empty());
    EXPECT_FALSE(callIndex(FunctionId::fc_scene_split_with_progress).has_value());
  }
}

TEST_F(SceneSplitFakePageTest, LabelsThatDoNotFitThePhotosFailTheStoreAndOpenNoEditor) {
  auto controller = makeSplitController(projectId);
  QCoro::Task<bool> run = controller->sceneSplit().run(page);
  finishSplit(awaitSplitCall(), {0, 1});
  EXPECT_FALSE(await(std::move(run)));
  EXPECT_EQ(page->storeFailures, (std::vector<QString>{QStringLiteral("场景拆分结果长度(2)与图片数(3)不一致")}));
  EXPECT_TRUE(page->notices.empty());
  EXPECT_TRUE(page->editorsOpened.empty());
  EXPECT_TRUE(storedGroups(projectId).empty());
}

}  // namespace
}  // namespace fc_scenes_test
