// The import dialog's state and texts, driven by engine progress events.
#include <gtest/gtest.h>

#include "optimal_group_photo/controller/ogp_import_progress_controller.h"
#include "optimal_group_photo/page/ogp_import_progress_texts.h"

namespace ogp_import_test {
namespace {

// Takes the fraction before the label, the reverse of the struct's order, so that tests which do
// not care about the label can leave it out.
bridge::OgpImportImageProgress progressEvent(const char* path, const char* state, double fraction, const char* label = "检测") {
  return {path, state, label, fraction, 0, 0};
}

class ImportProgressTest : public ::testing::Test {
 protected:
  // The second path is registered with a doubled slash, while the tests send events for /p/b.jpg.
  // Those tests pass only if the controller brings both spellings to the same form before
  // matching.
  void SetUp() override { controller.registerForImport({QStringLiteral("/p/a.jpg"), QStringLiteral("/p//b.jpg")}); }
  // Takes a fresh copy of the row on every call, so a test sees the state after its latest event.
  // An index past the end throws instead of reading beyond the list.
  OgpImportImageItem row(std::size_t i) const { return controller.itemsInOrder().at(i); }
  OgpImportProgressController controller;
};

TEST_F(ImportProgressTest, RowsNeverMoveBackAndShowTheirPercent) {
  struct Step {
    bridge::OgpImportImageProgress event;
    QString status;
  };
  // The steps build on one another and must keep their order. 0.5 after 0.7 stays at 70.0%, 1.3 is
  // held to 100.0%, and completion shows 100% without a decimal, whatever fraction its event
  // carries.
  const std::vector<Step> steps{
      {progressEvent("/p/a.jpg", "started", 0.7), QStringLiteral("70.0%")},
      {progressEvent("/p/a.jpg", "started", 0.5), QStringLiteral("70.0%")},
      {progressEvent("/p/a.jpg", "started", 1.3), QStringLiteral("100.0%")},
      {progressEvent("/p/a.jpg", "completed", 0.2), QStringLiteral("100%")},
  };
  for (const Step& step : steps) {
    controller.applyEngineImageEvent(step.event);
    EXPECT_EQ(ogpImportRowTexts(row(0)).statusText, step.status) << step.event.progress;
  }
  EXPECT_EQ(row(0).label, QStringLiteral("检测"));
}

TEST_F(ImportProgressTest, AFinalEventCountsOnceAndFailuresCountAsFailedNotImported) {
  const auto title = [&] {
    // The title is given finished photos with the failed ones among them, and shows the difference
    // as imported: with 2 finished and 1 failed it says 1 imported.
    return ogpImportContentTitle(controller.registeredCount(), controller.finishedCount(), controller.failedCount());
  };
  controller.applyEngineImageEvent(progressEvent("/p/a.jpg", "completed", 1));
  // A repeated final event for the same photo must leave the count at 1.
  controller.applyEngineImageEvent(progressEvent("/p/a.jpg", "completed", 1));
  EXPECT_EQ(controller.finishedCount(), 1);
  EXPECT_EQ(title(), QStringLiteral("共 2 张照片，已导入 1 张"));
  controller.applyEngineImageEvent(progressEvent("/p/b.jpg", "failed", 0.3, ""));
  controller.applyEngineImageEvent(progressEvent("/p/b.jpg", "failed", 0.3, ""));
  EXPECT_EQ(controller.finishedCount(), 2);
  EXPECT_EQ(controller.failedCount(), 1);
  const OgpImportRowTexts failed = ogpImportRowTexts(row(1));
  EXPECT_EQ(failed.statusText, QStringLiteral("失败"));
  EXPECT_EQ(failed.hint, QStringLiteral("失败"));
  // A failed row gets a full bar although its event carried 0.3, and an empty label is replaced by
  // the plain failure text.
  EXPECT_EQ(failed.percent, 100);
  EXPECT_EQ(title(), QStringLiteral("共 2 张照片，已导入 1 张，失败 1 张"));
  controller.registerForImport({QStringLiteral("/p/c.jpg")});
  EXPECT_EQ(title(), QStringLiteral("共 1 张照片，已导入 0 张")) << "a new batch starts its counts again";
  EXPECT_EQ(ogpImportContentTitle(0, 0, 0), QStringLiteral("正在准备照片…"));
}

TEST_F(ImportProgressTest, WaitingAndQueuedRows) {
  const OgpImportRowTexts waiting = ogpImportRowTexts(row(0));
  EXPECT_EQ(waiting.hint, QStringLiteral("等待导入"));
  EXPECT_EQ(waiting.statusText, QStringLiteral("等待中"));
  // The photo has started as far as the engine's state goes, but the label says it is queued, so
  // the row must show as queued and not as 0.0%. The 2/3 in the label does not reach the hint.
  controller.applyEngineImageEvent(progressEvent("/p/b.jpg", "started", 0, "排队中 2/3"));
  EXPECT_TRUE(row(1).isQueued);
  const OgpImportRowTexts queued = ogpImportRowTexts(row(1));
  EXPECT_EQ(queued.hint, QStringLiteral("排队等待"));
  EXPECT_EQ(queued.statusText, QStringLiteral("排队中"));
}

// The side with more digits sets the width: 3/12 and 10/12 both get 41, so the box stays put when
// the count passes from 9 to 10. One digit a side gives 40, three give 55, and the width stops at
// 88, the same for six digits and seven.
TEST(OgpImportHintCounter, TheBoxWidthFollowsTheDigitCount) {
  struct Case {
    QString hint;
    std::optional<OgpHintCounter> counter;
  };
  // The space before the counter is dropped from the leading text, while the one after it stays
  // with the trailing text. A hint without a number pair gives no counter at all.
  const std::vector<Case> cases{
      {QStringLiteral("检测人脸 3/12"), OgpHintCounter{QStringLiteral("检测人脸"), QStringLiteral("3/12"), QString(), 41}},
      {QStringLiteral("检测人脸 10/12"), OgpHintCounter{QStringLiteral("检测人脸"), QStringLiteral("10/12"), QString(), 41}},
      {QStringLiteral("检测 100/120 张"), OgpHintCounter{QStringLiteral("检测"), QStringLiteral("100/120"), QStringLiteral(" 张"), 55}},
      {QStringLiteral("1/2"), OgpHintCounter{QString(), QStringLiteral("1/2"), QString(), 40}},
      {QStringLiteral("123456/1"), OgpHintCounter{QString(), QStringLiteral("123456/1"), QString(), 88}},
      {QStringLiteral("1234567/1"), OgpHintCounter{QString(), QStringLiteral("1234567/1"), QString(), 88}},
      {QStringLiteral("检测中"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ogpHintCounter(c.hint), c.counter) << c.hint.toStdString();
}

// Background photos are counted apart from the registered rows, and the line is rebuilt from that
// count.
TEST_F(ImportProgressTest, TheBackgroundLineCountsAndNamesTheActiveStep) {
  controller.setBackgroundAnalyzePaths({QStringLiteral("/old/1.jpg"), QStringLiteral("/old/2.jpg"),
                                        QStringLiteral("/old/3.jpg"), QStringLiteral("/old/4.jpg")});
  EXPECT_EQ(controller.phaseMessage(), QStringLiteral("正在分析已有照片（0/4）"));
  // The label is trimmed before it is joined to the line; the spaces around it would otherwise
  // show after the dot.
  controller.applyEngineImageEvent(progressEvent("/old/1.jpg", "completed", 1, " 检测人脸 "));
  EXPECT_EQ(controller.phaseMessage(), QStringLiteral("正在分析已有照片（1/4） · 检测人脸"));
  for (const char* path : {"/old/2.jpg", "/old/3.jpg", "/old/4.jpg"}) {
    controller.applyEngineImageEvent(progressEvent(path, "completed", 1, "检测人脸"));
  }
  // Once all four are done no step is active, so the step name goes even though the last event
  // still carried one.
  EXPECT_EQ(controller.phaseMessage(), QStringLiteral("正在分析已有照片（4/4）"));
  EXPECT_EQ(controller.finishedCount(), 0) << "background photos have no rows";
  // This path is neither a registered row nor a background photo, so its event must change
  // nothing.
  controller.applyEngineImageEvent(progressEvent("/elsewhere.jpg", "completed", 1));
  EXPECT_EQ(controller.phaseMessage(), QStringLiteral("正在分析已有照片（4/4）"));
}

TEST_F(ImportProgressTest, FailureReasonsCancelAndDisposal) {
  int notified = 0;
  // Counts the change signals, since the rules here are about when listeners are told as much as
  // about the state. A set reason and the first cancel request signal once each, giving 2; an
  // empty reason, clearing and the second request are silent.
  QObject::connect(&controller, &OgpImportProgressController::changed, [&notified] { ++notified; });
  controller.setFailureReason(QString());
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(controller.failureReason().isEmpty());
  controller.setFailureReason(QStringLiteral("分析照片失败：x"));
  EXPECT_EQ(controller.phaseMessage(), QStringLiteral("分析照片失败：x"));
  EXPECT_EQ(notified, 1);
  controller.clearFailureReason();
  EXPECT_TRUE(controller.failureReason().isEmpty());
  EXPECT_EQ(notified, 1);

  controller.requestCancel();
  controller.requestCancel();
  EXPECT_TRUE(controller.isCancelRequested());
  EXPECT_EQ(controller.phaseMessage(), QStringLiteral("正在取消…"));
  EXPECT_EQ(notified, 2);

  controller.dispose();
  controller.applyEngineImageEvent(progressEvent("/p/a.jpg", "completed", 1));
  controller.setPhaseMessage(QStringLiteral("later"));
  EXPECT_EQ(notified, 2) << "nobody hears of changes after disposal";
}

}  // namespace
}  // namespace ogp_import_test
