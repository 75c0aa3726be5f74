// Adding faces in a drawn region on a real database with the engine doubles: the refusals, the mapping from
// the crop back to the photo, repeats and margins, cancelling at each stage, failures, and the temporary crop
// file that no outcome leaves behind.
#include <QDir>
#include <QPushButton>

#include "ogp_detail_controller_fixture.h"
#include "page/component/common/runner_progress_dialog.h"
#include "service/face_box/group_face_box_suppression.h"
#include "support/pump_until.h"

namespace ogp_import_test {
namespace {

using test_support::pumpUntil;

TEST(GroupFaceBoxSuppressionTest, ARepeatNeedsAnOverlapOfAtLeastFortyFivePercentOfTheUnion) {
  // The second box has height but no width. The last case puts a candidate around the same spot to
  // show that a listed box without area suppresses nothing.
  const std::vector<QRectF> known = {QRectF(0, 0, 10, 10), QRectF(50, 50, 0, 10)};
  struct Case {
    const char* name;
    QRectF candidate;
    bool repeat;
  };
  for (const Case& c : {Case{"iou 0.45", QRectF(0, 0, 9, 5), true}, Case{"iou 0.44", QRectF(0, 0, 8, 5.5), false},
                        Case{"the same box", QRectF(0, 0, 10, 10), true},
                        Case{"apart", QRectF(20, 20, 10, 10), false},
                        Case{"no width", QRectF(0, 0, 0, 10), false},
                        Case{"inside a listed box without width", QRectF(50, 50, 0.5, 10), false}}) {
    EXPECT_EQ(gprGroupFaceBoxSuppressedByList(known, c.candidate), c.repeat) << c.name;
  }
  EXPECT_FALSE(gprGroupFaceBoxSuppressedByList({}, QRectF(0, 0, 10, 10)));
}

// Landmarks stay unset here; a test that needs them fills them in on the returned value.
bridge::FaceDetection cropFace(float x, float y, float width, float height) {
  bridge::FaceDetection face;
  face.box = {x, y, width, height};
  face.score = 0.5f;
  return face;
}

// Fixture for one clustered 1000 × 800 photo that already has one stored face. A test scripts the
// engine with cropFinds(), runs with add(), then reads the message bars, the database and the
// calls the doubles recorded.
class DetailAddFacesTest : public DetailFaceEditTest {
 protected:
  void SetUp() override {
    DetailFaceEditTest::SetUp();
    // A project that is not clustered refuses to add faces, so the flag has to be set before any
    // run can get through.
    exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = 1"));
    photo = addSizedPhotos(1)[0];
    detailEngine.dimensions[QStringLiteral("p0.jpg")] = {1000, 800};
    // The stored face the run must not add again.
    known = addFace(photo);
    // The box spans 100 to 200 both ways. Its area of 10000 makes the overlap shares in the tests
    // easy to read: a box of 4500 inside it gives 0.45.
    exec(QStringLiteral("UPDATE ogp_faces SET x = 100, y = 100, width = 100, height = 100 WHERE id = %1").arg(known));
  }
  // The crop engine found these faces (crop-JPEG pixels).
  void cropFinds(std::vector<bridge::FaceDetection> faces) {
    bridge::ImageFaceResult result;
    result.image_path = "crop";
    // Each feature carries the index of its detection as its first number, so a test can tell
    // which feature was kept after some faces were dropped. The loop needs faces.size(), so it
    // must run before the list is moved away below.
    for (std::size_t i = 0; i < faces.size(); ++i) result.embeddings.push_back({static_cast<float>(i), 1.0f});
    result.faces = std::move(faces);
    engine.importOutput.image_results = {result};
  }
  // Returns only when the run is over. A test that has to act in the middle holds the task itself
  // or uses the hooks of the engine double.
  void add(OgpEdgeRect rect, QWidget* context = nullptr) {
    await(controller->addFacesInSelectedRegion(context, photo, rect));
  }
  QString lastBar() const { return view.bars.empty() ? QString() : view.bars.back().content; }
  std::int64_t facesOfPhoto() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces WHERE image_id = %1").arg(photo)); }
  // Checks the paths that the crop engine was given, so a run refused before the crop leaves the
  // loop nothing to check. The two checks after it hold in either case: no run is active and its
  // progress object is gone.
  void expectNoCropFileLeft() {
    for (const QString& path : detailEngine.cropPaths) {
      EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
      EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("ogp_add_face_%1_%2_").arg(projectId).arg(photo)));
      EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    }
    EXPECT_FALSE(controller->isAddingFaces());
    EXPECT_EQ(controller->addFaceProgress(), nullptr);
  }

  std::int64_t photo = 0;
  std::int64_t known = 0;
};

// Each case breaks one condition and keeps the others met, so its message can come from that
// condition alone. The widths and heights are edge differences: 57 - 10 = 47 is refused.
TEST_F(DetailAddFacesTest, RefusalsComeBeforeAnyDialogOrEngineCall) {
  struct Case {
    const char* name;
    bool ready;
    bool clustered;
    OgpEdgeRect rect;
    QString message;
  };
  const std::vector<Case> cases = {
      {"models not ready", false, true, {0, 0, 200, 200}, QStringLiteral("识别功能还未就绪，请稍后再试")},
      {"not clustered", true, false, {0, 0, 200, 200}, QStringLiteral("正在按人脸整理照片，请稍后再试")},
      {"47 pixels wide", true, true, {10, 10, 57, 200}, QStringLiteral("框选区域过小，请拖大后再试")},
      {"47 pixels high", true, true, {10, 10, 200, 57}, QStringLiteral("框选区域过小，请拖大后再试")},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modelsReady = c.ready;
    exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = %1").arg(c.clustered ? 1 : 0));
    // The database row and the readiness flag were changed behind the controller, so its data is
    // loaded again before the run.
    await(controller->initData());
    add(c.rect);
    EXPECT_EQ(lastBar(), c.message);
    EXPECT_EQ(view.bars.back().title, QStringLiteral("提示"));
    EXPECT_TRUE(detailEngine.cropRegions.empty());
    EXPECT_TRUE(engine.importCalls.empty());
  }
}

// The region is 130 wide as drawn, which passes the first size check. Clipped to the 1000 pixel
// wide photo, only 970 to 1000 is left, and 30 is too small.
TEST_F(DetailAddFacesTest, ARegionMostlyOutsideThePhotoIsRefusedAfterClippingWithTheDialogOpen) {
  openWindow();
  open();
  // The task is held and not awaited, because the dialog has to be looked at while the run is
  // still going.
  QCoro::Task<> running = controller->addFacesInSelectedRegion(window.get(), photo, {970, 100, 1100, 300});
  ASSERT_TRUE(pumpUntil([&] { return window->findChild<RunnerProgressDialog*>() != nullptr; }));
  EXPECT_TRUE(controller->isAddingFaces());
  EXPECT_NE(window->findChild<RunnerProgressDialog*>()->findChild<QPushButton*>(), nullptr) << "a cancel button";
  clock()->advanceBy(80);
  await(std::move(running));
  EXPECT_EQ(lastBar(), QStringLiteral("框选区域过小，请拖大后再试"));
  EXPECT_TRUE(detailEngine.cropRegions.empty());
  expectNoCropFileLeft();
}

TEST_F(DetailAddFacesTest, NewFacesAreMappedBackFilteredAndStoredThenGroupedAndChecked) {
  // The engine cut (50, 40, 500, 400) into a 250 × 200 JPEG: photo = origin + 2 × crop.
  detailEngine.cropAnswer = bridge::GprCropRegionJpegResult{50, 40, 500, 400, 250, 200};
  bridge::FaceDetection added = cropFace(25, 30, 40, 27.5);  // photo (100, 100, 80, 55): IoU 0.44 with the stored
  added.landmarks = bridge::FaceLandmark{{30, 40}, {40, 40}, {35, 45}, {31, 50}, {39, 50},
                                         std::vector<bridge::Point2F>{{0, 0}, {10, 5}}};
  // Scaled by two and moved by the crop origin, the four detections meet four different ends. The
  // first repeats the stored face, the second is new, the third repeats the second, so accepted
  // faces must count as known too, and the last has its centre at (70, 70), outside the drawn
  // region that starts at 80.
  cropFinds({cropFace(25, 30, 45, 25),  // photo (100, 100, 90, 50): IoU 0.45, a repeat
             added,
             cropFace(25, 30, 40, 27.5),  // the added face found twice
             cropFace(5, 10, 10, 10)});   // photo centre (70, 70): in the margin
  QStringList updates;
  const EventSubscription listening = events.on(QStringLiteral("ogp_project_updated"), [&](const QVariant& v) {
    updates << v.toString();
  });
  open();
  add({80, 80, 300, 300});

  ASSERT_EQ(detailEngine.cropRegions.size(), 1u);
  const OgpRectD padded = detailEngine.cropRegions[0];
  // The crop is wider than the drawn region by 12 percent on each side. For a width of 220 that is
  // 26.4, so it starts at 53.6 and is 272.8 wide.
  EXPECT_NEAR(padded.x, 80 - 0.12 * 220, 1e-9);
  EXPECT_NEAR(padded.width, 220 * 1.24, 1e-9);
  ASSERT_EQ(engine.importCalls.size(), 1u);
  EXPECT_FALSE(engine.importCalls[0].detectClosedEyes);
  EXPECT_DOUBLE_EQ(engine.importCalls[0].faceQualityThreshold, 0.28);
  EXPECT_EQ(QString::fromStdString(engine.importCalls[0].inputs[0].path), detailEngine.cropPaths[0]);
  // The hint is the 500 of the cut region in the photo, not the 250 of the JPEG.
  EXPECT_EQ(engine.importCalls[0].inputs[0].width_hint, 500u);
  EXPECT_EQ(engine.lockHeldAtTake.front(), true);

  ASSERT_EQ(detailEngine.enriched.size(), 1u);
  const bridge::ImageFaceResult& stored = detailEngine.enriched[0];
  EXPECT_EQ(QString::fromStdString(stored.image_path), QFileInfo(projectFolder + "/p0.jpg").absoluteFilePath());
  ASSERT_EQ(stored.faces.size(), 1u);
  EXPECT_EQ(stored.faces[0].box, (bridge::FaceBox{100, 100, 80, 55}));
  // The landmarks take the same mapping as the box: (30, 40) becomes (50 + 60, 40 + 80). The free
  // points do too, so (10, 5) becomes (70, 50).
  EXPECT_EQ(stored.faces[0].landmarks->left_eye, (bridge::Point2F{110, 120}));
  EXPECT_EQ(stored.faces[0].landmarks->points, (std::vector<bridge::Point2F>{{50, 40}, {70, 50}}));
  EXPECT_EQ(stored.embeddings, (std::vector<std::vector<float>>{{1.0f, 1.0f}})) << "the feature of the same face";

  EXPECT_EQ(facesOfPhoto(), 2);
  // The stored face is 100 wide, so a width of 80 picks out the added one.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces WHERE image_id = %1 AND width = 80 AND "
                                    "cluster_id IS NOT NULL").arg(photo)),
            1)
      << "grouped into a person";
  EXPECT_EQ(engine.clusterCalls.size(), 1u);
  EXPECT_EQ(detailEngine.eyeCalls.size(), 1u);
  EXPECT_EQ(view.bars.back().title, QStringLiteral("成功"));
  // The two repeats are the first and third detections. The face in the margin is left out of both
  // numbers.
  EXPECT_EQ(lastBar(), QStringLiteral("已添加 1 个人脸并完成人物分组，已跳过 2 个重复"));
  EXPECT_EQ(updates, QStringList{QString::number(projectId)});
  expectNoCropFileLeft();
}

// The region covers the whole 1 × 1 grid, so after scaling to the 1000 × 800 file the crop is the
// entire photo, with no padding beyond its edges.
TEST_F(DetailAddFacesTest, APhotoWithoutStoredSizeScalesTheRegionToTheFile) {
  exec(QStringLiteral("UPDATE ogp_images SET width = NULL, height = NULL"));
  cropFinds({});
  open();
  add({0, 0, 48, 48});  // on the 1 × 1 grid of a photo without size
  ASSERT_EQ(detailEngine.cropRegions.size(), 1u);
  EXPECT_EQ(detailEngine.cropRegions[0], (OgpRectD{0, 0, 1000, 800}));
  EXPECT_EQ(lastBar(), QStringLiteral("框选区域内未检测到人脸"));
  expectNoCropFileLeft();
}

TEST_F(DetailAddFacesTest, NothingAddableSaysWhetherItWasOnlyRepeats) {
  // With origin zero and equal sizes, crop pixels are photo pixels.
  detailEngine.cropAnswer = bridge::GprCropRegionJpegResult{0, 0, 1000, 800, 1000, 800};
  open();
  cropFinds({cropFace(100, 100, 100, 100)});
  add({80, 80, 300, 300});
  EXPECT_EQ(lastBar(), QStringLiteral("检测到的人脸均与已有记录重复"));
  // The centre (70, 70) lies outside the region and the box touches no stored face, so the message
  // must not speak of repeats.
  cropFinds({cropFace(60, 60, 20, 20)});
  add({80, 80, 300, 300});
  EXPECT_EQ(lastBar(), QStringLiteral("框选区域内未检测到可添加的人脸"));
  EXPECT_EQ(facesOfPhoto(), 1);
  EXPECT_TRUE(detailEngine.enriched.empty());
  expectNoCropFileLeft();
}

TEST_F(DetailAddFacesTest, CancellingDuringDetectionStoresNothingAndDuringGroupingKeepsTheFaces) {
  detailEngine.cropAnswer = bridge::GprCropRegionJpegResult{0, 0, 1000, 800, 1000, 800};
  cropFinds({cropFace(400, 400, 80, 80)});
  open();
  // The controller drops its progress object when a run ends. The hook takes a shared pointer
  // before it cancels, so the final text can still be read afterwards.
  std::shared_ptr<OgpAddFaceProgress> seen;
  const auto cancelNow = [&](std::size_t) {
    seen = controller->addFaceProgress();
    controller->cancelManualAddFace();
  };

  engine.importItems = {{"crop", "running", "", 0.5, 1, 0}};
  engine.beforeImportItem = cancelNow;
  add({300, 300, 600, 600});
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->text(), QStringLiteral("已取消"));
  EXPECT_FALSE(seen->running());
  // The cancel came while detection was running, so its result was never fetched and no face could
  // be stored.
  EXPECT_EQ(engine.importTakes, 0);
  EXPECT_EQ(facesOfPhoto(), 1);
  await(controller->idle());
  EXPECT_EQ(engine.importCancels, 1);
  EXPECT_EQ(engine.faceCancels, 1);

  // Without this hook the second run gets through detection and stores its face; the cancel then
  // comes from the grouping step.
  engine.beforeImportItem = {};
  engine.clusterItems = {{"cluster", 1, 2, 0.5, ""}};
  engine.beforeClusterItem = cancelNow;
  add({300, 300, 600, 600});
  EXPECT_EQ(seen->text(), QStringLiteral("已取消"));
  EXPECT_EQ(facesOfPhoto(), 2) << "the stored faces stay";
  EXPECT_TRUE(detailEngine.eyeCalls.empty());
  EXPECT_NE(view.bars.empty() ? QString() : view.bars.back().title, QStringLiteral("成功"));

  // Closing the page cancels the same way.
  engine.clusterItems = {};
  engine.beforeImportItem = [&](std::size_t) {
    seen = controller->addFaceProgress();
    controller->onClose();
  };
  add({300, 300, 600, 600});
  EXPECT_EQ(seen->text(), QStringLiteral("已取消"));
  EXPECT_EQ(facesOfPhoto(), 2);
  await(controller->idle());
  EXPECT_EQ(engine.importCancels, 3);
  expectNoCropFileLeft();
}

TEST_F(DetailAddFacesTest, LateFailuresAreReportedAndEndTheRun) {
  detailEngine.cropAnswer = bridge::GprCropRegionJpegResult{0, 0, 1000, 800, 1000, 800};
  cropFinds({cropFace(400, 400, 80, 80)});
  open();
  // This step fails before the faces are stored, so the count stays at one. That is also why the
  // next run finds the same face new and can add it.
  detailEngine.enrichError = "106关键点模型未加载";
  add({300, 300, 600, 600});
  EXPECT_EQ(view.bars.back().title, QStringLiteral("错误"));
  EXPECT_EQ(lastBar(), QStringLiteral("106关键点模型未加载"));
  EXPECT_EQ(facesOfPhoto(), 1);

  detailEngine.enrichError.reset();
  engine.clusterStreamError = "聚类失败";
  add({300, 300, 600, 600});
  EXPECT_EQ(lastBar(), QStringLiteral("人脸已添加，但人物分组失败，请稍后重试或重新导入照片"));
  EXPECT_EQ(facesOfPhoto(), 2);

  detailEngine.cropError = "裁切失败";
  add({300, 300, 600, 600});
  EXPECT_EQ(lastBar(), QStringLiteral("裁切失败"));
  // The third path was handed out although the crop failed, so the check below covers the failed
  // crop as well.
  EXPECT_EQ(detailEngine.cropPaths.size(), 3u);
  expectNoCropFileLeft();
}

}  // namespace
}  // namespace ogp_import_test
