// The target-person import flow against a fake page: the progress dialog it asks for with its completion
// and cancel operation, the notice of a finished, a cancelled and a failed import, and an import whose
// page has gone.
#include <gtest/gtest.h>

#include "face_cluster_controllers/recording_flow_page.h"
#include "face_cluster_target_import/target_import_fixture.h"

namespace fc_target_import_test {
namespace {

// Records the progress dialogs asked for, with what each was given.
class FakeTargetImportPage final : public FcTargetImportFlow::Page, public RecordingFlowPage {
 public:
  void openImportProgress(std::int64_t projectId, std::function<void()> onCompleted,
                          FcProgressJobControlLookup control) override {
    progressOpened.push_back(projectId);
    completions.push_back(std::move(onCompleted));
    controls.push_back(std::move(control));
  }

  std::vector<std::int64_t> progressOpened;
  std::vector<std::function<void()>> completions;
  std::vector<FcProgressJobControlLookup> controls;
};

class TargetImportFakePageTest : public TargetImportTest {
 protected:
  QCoro::Task<> startOn(ImportHarness& importer, const QStringList& paths) {
    QCoro::Task<> importing = importer.targetImport().start(page, paths, true, [this] { ++completions; });
    clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
    return importing;
  }
  static bridge::ClusterResult onePerson(const QString& path) {
    bridge::ClusterResult result;
    result.success = true;
    result.total_faces = 1;
    result.total_clusters = 1;
    result.image_results = {photoResult(path, {face(10, 0.9F)}, {{0.5F}})};
    result.clusters = {group(0)};
    return result;
  }

  std::shared_ptr<FakeTargetImportPage> page = std::make_shared<FakeTargetImportPage>();
};

TEST_F(TargetImportFakePageTest, AnImportOpensItsProgressWithTheCompletionAndEndsWithItsNotice) {
  const QString a = photo(QStringLiteral("a.jpg"));
  auto importer = makeImporter();
  QCoro::Task<> importing = startOn(*importer, {a});
  ASSERT_EQ(page->progressOpened, (std::vector<std::int64_t>{projectId}));
  const std::int64_t port = engineJob({a}, true, 0.9);
  endJob(port);
  answerResult(onePerson(a));
  await(std::move(importing));

  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("成功/目标人物导入完成：1 个目标人物")}));
  EXPECT_TRUE(view.bars.empty()) << "notices go to the page only";
  EXPECT_EQ(completions, 0) << "the dialog, not the flow, runs the completion";
  page->completions.at(0)();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(storedPersons().size(), 1u);
}

TEST_F(TargetImportFakePageTest, TheDialogsCancelOperationEndsTheImportAsCancelledWithoutANotice) {
  const QString a = photo(QStringLiteral("a.jpg"));
  auto importer = makeImporter();
  QCoro::Task<> importing = startOn(*importer, {a});
  const std::int64_t port = engineJob({a}, true, 0.9);
  ASSERT_EQ(page->controls.size(), 1u);
  FcProgressJobControl* control = page->controls[0](projectId);
  ASSERT_NE(control, nullptr);
  control->cancelImportTargetPerson();
  sendProgress(port, 0.5, "正在检测人脸 1/1");
  endJob(port);
  await(std::move(importing));

  EXPECT_TRUE(page->notices.empty());
  EXPECT_EQ(last(), (ReportedImport{0.2, QStringLiteral("已取消"), false}));
  EXPECT_FALSE(callOf(bridge::FunctionId::get_last_cluster_result).has_value());
  EXPECT_TRUE(storedPersons().empty());
}

TEST_F(TargetImportFakePageTest, AFailedResultIsANoticeAndAGonePageGetsNoDialogButItsNotice) {
  struct Case {
    const char* name;
    bool pageOpen;
    bool succeeds;
    std::size_t dialogs;
    QString notice;
  };
  const Case cases[] = {
      {"failed result", true, false, 1, QStringLiteral("错误/显存不足")},
      {"page gone", false, true, 0, QStringLiteral("成功/目标人物导入完成：1 个目标人物")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextCase();
    page = std::make_shared<FakeTargetImportPage>();
    page->open = c.pageOpen;
    const QString a = photo(QStringLiteral("a.jpg"));
    auto importer = makeImporter();
    QCoro::Task<> importing = startOn(*importer, {a});
    endJob(engineJob({a}, true, 0.9));
    bridge::ClusterResult result = onePerson(a);
    if (!c.succeeds) {
      result.success = false;
      result.error_message = "显存不足";
    }
    answerResult(result);
    await(std::move(importing));
    EXPECT_EQ(page->progressOpened.size(), c.dialogs);
    EXPECT_EQ(page->notices, (std::vector<QString>{c.notice}));
  }
}

}  // namespace
}  // namespace fc_target_import_test
