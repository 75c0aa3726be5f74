// The clustering flow against a fake page: the progress dialog it asks for (and the cancel operation the
// dialog is given), and the notices of a finished, a cancelled and a failed run, and of a page that has
// gone.
#include <gtest/gtest.h>

#include "face_cluster_controllers/recording_flow_page.h"
#include "face_cluster_flows/fc_clustering_fixture.h"

namespace fc_clustering_test {
namespace {

using bridge::FunctionId;

// Records the progress dialogs asked for, with the lookup of the cancel operations each one was given.
class FakeClusteringPage final : public FcClusteringFlow::Page, public RecordingFlowPage {
 public:
  // Both vectors grow by one in the same call, so progressOpened[i] and controls[i] describe the
  // same dialog. No window is opened, and a test works the stored lookup itself.
  void openClusteringProgress(std::int64_t projectId, FcProgressJobControlLookup control) override {
    progressOpened.push_back(projectId);
    controls.push_back(std::move(control));
  }

  std::vector<std::int64_t> progressOpened;
  std::vector<FcProgressJobControlLookup> controls;
};

class ClusteringFakePageTest : public ClusteringTest {
 protected:
  void SetUp() override {
    ClusteringTest::SetUp();
    projectId = addProject(QStringLiteral("毕业照"));
    addImage(projectId, QStringLiteral("/p/a.jpg"), 1);
    addImage(projectId, QStringLiteral("/p/b.jpg"), 2);
  }

  static bridge::ClusterResult onePersonResult() {
    bridge::ClusterResult result;
    result.success = true;
    result.total_images = 2;
    result.total_faces = 2;
    result.total_clusters = 1;
    // Clusters name faces by their position across all photos in this order, so face 0 is the one
    // on b.jpg and face 1 the one on a.jpg. Reordering the photos would change which face
    // represents the person.
    result.image_results = {photoResult(QStringLiteral("/p/b.jpg"), {face(1)}),
                            photoResult(QStringLiteral("/p/a.jpg"), {face(2)})};
    result.clusters = {cluster(0, {0, 1}, 0)};
    return result;
  }

  std::shared_ptr<FakeClusteringPage> page = std::make_shared<FakeClusteringPage>();
  std::int64_t projectId = 0;
};

TEST_F(ClusteringFakePageTest, ARunOpensItsProgressOnceAndTellsThePageWhatItFound) {
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().start(page, false, 0.4);
  // The coroutine has run up to its pause by now and the clock has not moved, so the dialog
  // request must come before that pause.
  EXPECT_EQ(page->progressOpened, (std::vector<std::int64_t>{projectId})) << "before the run starts";
  finishEngineJob(awaitBatchCall(), onePersonResult());
  await(std::move(run));

  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("成功/分片完成：2 个人脸，1 个人物")}));
  EXPECT_EQ(page->progressOpened.size(), 1u);
  EXPECT_TRUE(view.bars.empty()) << "notices go to the page only";
  EXPECT_FALSE(progressEvents().back().isRunning);
}

TEST_F(ClusteringFakePageTest, TheDialogsCancelOperationEndsTheRunAsCancelledWithoutANotice) {
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().start(page, false, 0.4);
  const BatchCall call = awaitBatchCall();
  ASSERT_EQ(page->controls.size(), 1u);
  // The lookup is keyed by project id. An id that is off by one must give null, or a dialog could
  // cancel the run of a different project.
  EXPECT_EQ(page->controls[0](projectId + 1), nullptr) << "another project's dialog finds nothing here";
  FcProgressJobControl* control = page->controls[0](projectId);
  ASSERT_NE(control, nullptr);
  control->cancelClustering();
  // The stream is held open until the engine has the stop call, so the cancel is seen to reach a
  // job that is still under way.
  pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 1; }, "the engine was not told to stop");
  endStream(call);
  await(std::move(run));

  EXPECT_TRUE(page->notices.empty());
  EXPECT_EQ(progressEvents().back().message, QStringLiteral("已取消"));
  EXPECT_FALSE(controller->clustering().isRunning());
  // A cancelled run must not go on to fetch a result, even though its stream closed normally.
  EXPECT_EQ(callCount(FunctionId::get_last_cluster_result), 0u);
}

TEST_F(ClusteringFakePageTest, AFailedResultIsANoticeAndAGonePageStartsNothing) {
  {
    // The inner scope destroys this controller and its finished run before the recorded state is
    // cleared for the second half.
    auto controller = makeRunController(projectId);
    QCoro::Task<> run = controller->clustering().start(page, false, 0.4);
    bridge::ClusterResult failed = onePersonResult();
    failed.success = false;
    failed.error_message = "显存不足";
    finishEngineJob(awaitBatchCall(), failed);
    await(std::move(run));
    EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("错误/显存不足")}));
  }
  // This empties the dispatched calls, so the last check speaks for the second controller alone.
  // The new page does the same for the notices.
  startAfresh();
  page = std::make_shared<FakeClusteringPage>();
  page->open = false;
  auto controller = makeRunController(projectId);
  // The clock is not advanced here, so this await can end only if the start gives up before the
  // dialog pause.
  await(controller->clustering().start(page, false, 0.4));
  EXPECT_TRUE(page->progressOpened.empty());
  EXPECT_TRUE(page->notices.empty());
  EXPECT_TRUE(fake.dispatched.empty());
}

}  // namespace
}  // namespace fc_clustering_test
