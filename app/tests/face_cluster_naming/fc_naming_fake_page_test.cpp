// The two naming flows against a fake page: the naming progress dialog they ask for (and the cancel
// operation it is given), the notice of a finished run, and the ways a run ends without one: the dialog's
// cancel, models that are not ready, a page that has gone.
#include <gtest/gtest.h>

#include "face_cluster_controllers/recording_flow_page.h"
#include "face_cluster_naming/fc_naming_fixture.h"

namespace fc_naming_test {
namespace {

// Records the naming progress dialogs asked for, with the cancel lookup each was given.
class FakeNamingPage final : public FcNamingPage, public RecordingFlowPage {
 public:
  void openNamingProgress(std::int64_t projectId, FcProgressJobControlLookup control) override {
    progressOpened.push_back(projectId);
    controls.push_back(std::move(control));
  }
  // Presses the cancel button of the dialog opened last.
  void pressCancel(std::int64_t projectId) const {
    ASSERT_FALSE(controls.empty()) << "no dialog is open";
    FcProgressJobControl* control = controls.back()(projectId);
    ASSERT_NE(control, nullptr);
    control->cancelOcrAutoNaming();
  }

  std::vector<std::int64_t> progressOpened;
  std::vector<FcProgressJobControlLookup> controls;
};

const std::vector<float> kFakePageEmbedding{1, 0, 0, 0};

class NamingFakePageTest : public NamingTest {
 protected:
  std::shared_ptr<FakeNamingPage> page = std::make_shared<FakeNamingPage>();
};

TEST_F(NamingFakePageTest, OcrNamingOpensItsProgressAndTellsThePageWhenItIsDone) {
  const std::int64_t person = addPerson();
  addPhoto(QStringLiteral("/p/a.jpg"), {person});
  recognisedText["/p/a.jpg"] = {QStringLiteral("姓名：张三")};
  auto controller = makeNamingController();
  drive(controller->ocrNaming().start(page, false));

  EXPECT_EQ(nameOf(person), QStringLiteral("张三"));
  EXPECT_EQ(page->progressOpened, (std::vector<std::int64_t>{projectId}));
  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("完成/OCR 命名完成")}));
  EXPECT_TRUE(view.bars.empty()) << "notices go to the page only";
}

TEST_F(NamingFakePageTest, TheDialogsCancelOperationEndsAnOcrNamingWithoutANotice) {
  const std::int64_t person = addPerson();
  addPhoto(QStringLiteral("/p/a.jpg"), {person});
  recognisedText["/p/a.jpg"] = {QStringLiteral("风景")};
  auto controller = makeNamingController();
  // The cancel comes while the only photo is read.
  onCall = [&](FunctionId function, const std::string&) {
    if (function == FunctionId::ocr_detect) page->pressCancel(projectId);
  };
  drive(controller->ocrNaming().start(page, false));

  EXPECT_EQ(nameOf(person), std::nullopt);
  EXPECT_EQ(lastEventOnly().message, QStringLiteral("已取消"));
  EXPECT_TRUE(page->notices.empty());
  EXPECT_FALSE(controller->ocrNaming().isRunning());
}

TEST_F(NamingFakePageTest, ReferenceNamingOpensItsProgressAndTellsThePageHowManyItNamed) {
  const std::int64_t person = addPerson();
  addPersonFace(person, kFakePageEmbedding);
  const QString reference = referencePhoto(QStringLiteral("李四.jpg"));
  facesOnPhoto[reference.toStdString()] = {{0.9F, 100, kFakePageEmbedding}};
  auto controller = makeNamingController();
  drive(controller->referenceNaming().start(page, {reference}, false));

  EXPECT_EQ(nameOf(person), QStringLiteral("李四"));
  EXPECT_EQ(page->progressOpened, (std::vector<std::int64_t>{projectId}));
  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("完成/文件名命名完成：1 个")}));
}

TEST_F(NamingFakePageTest, AReferenceNamingThatCannotGoOnOpensNoDialog) {
  struct Case {
    const char* name;
    bool modelsReady;
    bool pageOpen;
    std::vector<QString> notices;
    QString lastMessage;
  };
  const Case cases[] = {
      {"models not ready", false, true, {QStringLiteral("提示/模型尚未初始化，请稍后再试")},
       QStringLiteral("模型尚未初始化，请稍后再试")},
      {"page gone", true, false, {}, QStringLiteral("已取消")},
  };
  const std::int64_t person = addPerson();
  addPersonFace(person, kFakePageEmbedding);
  const QString reference = referencePhoto(QStringLiteral("李四.jpg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress.clear();
    modelsReady = c.modelsReady;
    page = std::make_shared<FakeNamingPage>();
    page->open = c.pageOpen;
    auto controller = makeNamingController();
    drive(controller->referenceNaming().start(page, {reference}, false));
    EXPECT_TRUE(page->progressOpened.empty());
    EXPECT_EQ(page->notices, c.notices);
    EXPECT_EQ(lastEventOnly().message, c.lastMessage);
    EXPECT_TRUE(faceJobs.empty());
    EXPECT_EQ(nameOf(person), std::nullopt);
  }
}

}  // namespace
}  // namespace fc_naming_test
