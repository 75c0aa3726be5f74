// The export flow against a fake page, which is all an export asks of its page: the notices of a finished
// person export, of a cancelled one (none) and of a failed avatar export.
#include "face_cluster_controllers/recording_flow_page.h"
#include "fc_export_fixture.h"

namespace fc_export_test {
namespace {

// Unlike runPersonExport and runAvatarExport, these tests hand their own page to the flow, so
// notices land in page->notices as one "title/content" string each.
class ExportFakePageTest : public ExportTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it prepares the data fixture that the rows below are
    // added to, and starts recording progress.
    ExportTest::SetUp();
    project = addProject(QStringLiteral("p"));
    anna = addPerson(project, QStringLiteral("Anna"));
  }
  FcExportSettings settings() const {
    FcExportSettings settings;
    settings.exportDir = exportRoot();
    return settings;
  }

  // The fixture keeps its own share of the page, so the notices can still be read once the flow
  // has ended.
  std::shared_ptr<RecordingFlowPage> page = std::make_shared<RecordingFlowPage>();
  std::int64_t project = 0;
  std::int64_t anna = 0;
};

TEST_F(ExportFakePageTest, AFinishedPersonExportTellsThePageWhereItWent) {
  addPhoto(project, photo(QStringLiteral("a.jpg")), {anna});
  auto controller = makeController(project);
  await(controller->exports().exportPersons(page, settings()));

  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("成功/已导出 1 个人物到: ") + exportRoot()}));
  EXPECT_TRUE(view.bars.empty()) << "notices go to the page only";
  EXPECT_EQ(filesBelow(exportRoot()), (QStringList{QStringLiteral("Anna/a.jpg")}));
}

TEST_F(ExportFakePageTest, ACancelledPersonExportEndsWithoutANotice) {
  // Two photos leave work undone when the first scaling cancels the run.
  for (const char* name : {"p1.jpg", "p2.jpg"}) addPhoto(project, photo(QString::fromLatin1(name)), {anna});
  auto controller = makeController(project);
  backend->onResize = [&] { controller->cancelExport(); };
  FcExportSettings scaled = settings();
  // The hook fires only when the backend is asked to scale. Without a size limit the cancel would
  // not be triggered from it.
  scaled.maxSize = 1000;
  await(controller->exports().exportPersons(page, scaled));

  EXPECT_TRUE(page->notices.empty());
  EXPECT_EQ(progress.back().message, QStringLiteral("已取消"));
  EXPECT_FALSE(controller->exports().isRunning());
}

TEST_F(ExportFakePageTest, AFailedAvatarExportIsAnErrorNotice) {
  const QString path = photo(QStringLiteral("face.jpg"));
  const std::int64_t image = addPhoto(project, path, {anna});
  // Without a representative face the run would end with the nothing-to-export warning and never
  // reach the failing batch.
  setRepresentativeFace(anna, queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE image_id = %1").arg(image)));
  backend->batchFailure = "引擎忙";
  auto controller = makeController(project);
  await(controller->exports().exportAvatars(page, exportRoot()));

  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("错误/导出头像失败: 引擎忙")}));
  EXPECT_EQ(progress.back().message, QStringLiteral("导出失败: 引擎忙"));
}

}  // namespace
}  // namespace fc_export_test
