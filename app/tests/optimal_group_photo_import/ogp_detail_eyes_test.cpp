// The closed-eye check of one photo on a real database with the engine double: which faces are measured,
// where the verdicts go, how short answers and percentages read, and two checks at once.
#include "ogp_detail_controller_fixture.h"
#include "service/native/ai_engine_error_tracker.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"

namespace ogp_import_test {
namespace {

using test_support::pumpUntil;

class DetailEyesTest : public DetailFaceEditTest {
 protected:
  struct Report {
    double fraction;
    QString text;
  };
  OgpProgressCallback recorder() {
    return [this](double fraction, const QString& text) { reports.push_back({fraction, text}); };
  }
  void measured(const QString& table, std::int64_t faceId, bool closed, double probability) {
    exec(QStringLiteral("UPDATE %1 SET has_closed_eye = %2, min_eye_open_prob = %3 WHERE id = %4")
             .arg(table)
             .arg(closed ? 1 : 0)
             .arg(probability)
             .arg(faceId));
  }
  QString eyeState(const QString& table, std::int64_t faceId) {
    const std::optional<double> probability =
        queryReal(QStringLiteral("SELECT min_eye_open_prob FROM %1 WHERE id = %2").arg(table).arg(faceId));
    const std::int64_t closed = queryInt(QStringLiteral("SELECT has_closed_eye FROM %1 WHERE id = %2").arg(table).arg(faceId));
    return QStringLiteral("%1/%2").arg(closed).arg(probability ? QString::number(*probability, 'f', 2) : "null");
  }
  std::vector<Report> reports;
};

TEST_F(DetailEyesTest, NothingMissingAsksNoEngineAndReportsNothing) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  measured(QStringLiteral("ogp_faces"), addFace(ids[1]), true, 0.2);
  open();
  for (std::int64_t id : ids) {
    EXPECT_TRUE(await(controller->detectClosedEyeForImage(id, recorder()))) << id;
  }
  EXPECT_TRUE(detailEngine.eyeCalls.empty());
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(OgpProjectDetailController::imageNeedsClosedEyeDetection({}));
}

TEST_F(DetailEyesTest, OnlyFacesWithoutAProbabilityAreMeasuredAndAShortAnswerLeavesTheRestOpen) {
  const std::int64_t photo = addSizedPhotos(1)[0];
  const std::int64_t done = addFace(photo);
  measured(QStringLiteral("ogp_faces"), done, true, 0.3);
  const std::int64_t flaggedOnly = addFace(photo);
  exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 1, x = 100 WHERE id = %1").arg(flaggedOnly));
  const std::int64_t fresh = addFace(photo);
  exec(QStringLiteral("UPDATE ogp_faces SET x = 200 WHERE id = %1").arg(fresh));
  detailEngine.eyeResultOf = [](const std::vector<bridge::FaceBox>&) {
    bridge::EyeStateWithFaceMinOpenResult result;
    result.closed_per_face = {true};
    result.min_open_per_face = {0.12f};
    return result;
  };
  open();
  std::vector<OgpFaceModel> faces = await(controller->facesOnImage(photo));
  EXPECT_TRUE(OgpProjectDetailController::imageNeedsClosedEyeDetection(faces));

  EXPECT_TRUE(await(controller->detectClosedEyeForImage(photo, recorder())));
  ASSERT_EQ(detailEngine.eyeCalls.size(), 1u);
  ASSERT_EQ(detailEngine.eyeCalls[0].size(), 2u) << "the measured face is left out";
  EXPECT_EQ(detailEngine.eyeCalls[0][0].x, 100);
  EXPECT_EQ(detailEngine.eyeCalls[0][1].x, 200);
  EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), done), "1/0.30");
  EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), flaggedOnly), "1/0.12");
  EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), fresh), "0/null") << "no entry: open, still unmeasured";
  faces = await(controller->facesOnImage(photo));
  EXPECT_TRUE(OgpProjectDetailController::imageNeedsClosedEyeDetection(faces)) << "the cache was refreshed";
  ASSERT_FALSE(reports.empty());
  EXPECT_DOUBLE_EQ(reports.front().fraction, 0.08);
  EXPECT_EQ(reports.back().text, QStringLiteral("闭眼检测完成"));
  EXPECT_DOUBLE_EQ(reports.back().fraction, 1.0);
}

TEST_F(DetailEyesTest, EngineProgressReadsAsFractionOrPercentage) {
  const std::int64_t photo = addSizedPhotos(1)[0];
  addFace(photo);
  detailEngine.eyeItems = {{"eye_detection", 1, 2, 0.5, " 第一张 "}, {"eye_detection", 1, 2, 45, ""},
                           {"eye_detection", 1, 2, std::nan(""), ""}};
  open();
  ASSERT_TRUE(await(controller->detectClosedEyeForImage(photo, recorder())));
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_DOUBLE_EQ(reports[1].fraction, 0.08 + 0.9 * 0.5);
  EXPECT_EQ(reports[1].text, QStringLiteral("第一张"));
  EXPECT_DOUBLE_EQ(reports[2].fraction, 0.08 + 0.9 * 0.45);
  EXPECT_EQ(reports[2].text, QStringLiteral("正在检测闭眼…"));
  EXPECT_DOUBLE_EQ(reports[3].fraction, 0.08);
}

TEST_F(DetailEyesTest, ABakedPhotoWritesItsBakedFaces) {
  const std::int64_t photo = addSizedPhotos(1)[0];
  const std::int64_t original = addFace(photo);
  const std::int64_t baked = addBakedFace(addBakedImage(photo), photo, original);
  open();
  ASSERT_TRUE(await(controller->detectClosedEyeForImage(photo)));
  EXPECT_EQ(eyeState(QStringLiteral("ogp_baked_faces"), baked), "0/0.95");
  EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), original), "0/null");
}

// A check asked for while the basic models still load waits for the load without a word: it measures once the
// models are there, is refused as before when the load fails, and does nothing once the page has closed.
TEST_F(DetailEyesTest, ACheckDuringTheModelLoadWaitsForItsOutcome) {
  enum class Ending { loaded, failed, pageClosed };
  struct Case {
    const char* name;
    Ending ending;
    bool measures;
    std::vector<QString> bars;
  };
  const Case cases[] = {
      {"the models load", Ending::loaded, true, {}},
      {"the load fails", Ending::failed, false, {QStringLiteral("识别功能还未就绪，请稍后再试")}},
      {"the page closes first", Ending::pageClosed, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t photo = addSizedPhotos(1)[0];
    const std::int64_t face = addFace(photo);
    open();
    view.bars.clear();
    detailEngine.eyeCalls.clear();
    modelsReady = false;
    basicLoad.close();
    QCoro::Task<bool> checking = controller->detectClosedEyeForImage(photo);
    EXPECT_EQ(basicLoad.heldCount(), 1u);
    EXPECT_TRUE(view.bars.empty());
    if (c.ending == Ending::pageClosed) controller->onClose();
    modelsReady = c.ending != Ending::failed;
    basicLoad.open();
    EXPECT_EQ(await(std::move(checking)), c.measures);
    EXPECT_EQ(detailEngine.eyeCalls.size(), c.measures ? 1u : 0u);
    EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), face), c.measures ? "0/0.95" : "0/null");
    std::vector<QString> bars;
    for (const InfoBarOptions& bar : view.bars) bars.push_back(bar.content);
    EXPECT_EQ(bars, c.bars);
  }
}

TEST_F(DetailEyesTest, RefusalsAndFailuresWriteNothingAndSayWhy) {
  const std::int64_t photo = addSizedPhotos(1)[0];
  const std::int64_t face = addFace(photo);
  RecordingTelemetry telemetry;
  AiEngineErrorTracker engineErrors(telemetry, clock());
  withDeps = [&](OgpProjectDetailControllerDeps& deps) { deps.engineErrors = &engineErrors; };
  open();
  modelsReady = false;
  EXPECT_FALSE(await(controller->detectClosedEyeForImage(photo)));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("识别功能还未就绪，请稍后再试"));
  EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
  EXPECT_TRUE(detailEngine.eyeCalls.empty());

  modelsReady = true;
  detailEngine.eyeStreamError = "[AI_ENGINE_INFERENCE_FAILED] 眼睛模型推理失败";
  EXPECT_FALSE(await(controller->detectClosedEyeForImage(photo)));
  ASSERT_EQ(view.bars.size(), 2u);
  EXPECT_EQ(view.bars[1].content, QStringLiteral("闭眼检测失败：眼睛模型推理失败"));
  EXPECT_EQ(view.bars[1].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), face), "0/null");
  EXPECT_FALSE(detailEngine.heldResultLock().isHeld()) << "a failure releases the slot";
  ASSERT_EQ(telemetry.events.size(), 1) << "an inference failure is reported";
  ASSERT_TRUE(telemetry.events[0].fields.eventProps.has_value());
  EXPECT_EQ(telemetry.events[0].fields.eventProps->value(QStringLiteral("source_module")).toString(),
            QStringLiteral("optimal_group_photo"));
  EXPECT_FALSE(await(controller->detectClosedEyeForImage(999)));
}

TEST_F(DetailEyesTest, TwoChecksAtOnceEachTakeTheirOwnResult) {
  const std::vector<std::int64_t> photos = addSizedPhotos(2);
  const std::int64_t first = addFace(photos[0]);
  const std::int64_t second = addFace(photos[1]);
  exec(QStringLiteral("UPDATE ogp_faces SET width = 31 WHERE id = %1").arg(second));
  // Each box's probability tells its photo apart: width 30 answers 0.30, width 31 answers 0.31.
  detailEngine.eyeResultOf = [](const std::vector<bridge::FaceBox>& boxes) {
    bridge::EyeStateWithFaceMinOpenResult result;
    for (const bridge::FaceBox& box : boxes) {
      result.closed_per_face.push_back(false);
      result.min_open_per_face.push_back(box.width / 100);
    }
    return result;
  };
  open();
  detailEngine.eyeGate.close();
  QCoro::Task<bool> a = controller->detectClosedEyeForImage(photos[0]);
  QCoro::Task<bool> b = controller->detectClosedEyeForImage(photos[1]);
  ASSERT_TRUE(pumpUntil([&] { return detailEngine.eyeGate.heldCount() == 1 && detailEngine.heldResultLock().waiting() == 1; }));
  detailEngine.eyeGate.open();
  EXPECT_TRUE(await(std::move(a)));
  EXPECT_TRUE(await(std::move(b)));
  EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), first), "0/0.30");
  EXPECT_EQ(eyeState(QStringLiteral("ogp_faces"), second), "0/0.31");
  EXPECT_EQ(detailEngine.eyeLockHeldAtTake, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace ogp_import_test
