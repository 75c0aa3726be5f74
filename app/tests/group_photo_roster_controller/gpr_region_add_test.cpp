// Adding faces in a drawn region with the engine scripted: the crop with its margin in the user's private
// temporary folder, faces mapped back from the crop, repeats and faces outside the selection left out,
// the stored size corrected, and every way out of the task.
#include <QDir>
#include <QFile>

#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/service/gpr_id_matching.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"
#include "utils/user_temp_folder.h"

namespace gpr_region_add_test {
namespace {

// Builds a face in crop pixels, with the landmarks at fixed fractions of the box so their mapped
// positions can be worked out by hand. The nose lands on the box's centre: a box at 100 with side
// 30 puts it at 115.
bridge::FaceDetection cropFace(float x, float y, float side) {
  bridge::FaceDetection face;
  face.box = {x, y, side, side};
  // Just above the 0.28 threshold that the first test expects in the request. Each face gets the
  // same score, so a test that needs a best-scored face has to raise one itself, as the photo
  // matching test does.
  face.score = 0.3F;
  bridge::FaceLandmark points;
  points.left_eye = {x + side / 4, y + side / 3};
  points.right_eye = {x + 3 * side / 4, y + side / 3};
  points.nose = {x + side / 2, y + side / 2};
  points.left_mouth = {x + side / 3, y + 3 * side / 4};
  points.right_mouth = {x + 2 * side / 3, y + 3 * side / 4};
  face.landmarks = points;
  return face;
}

class GprRegionAddTest : public gpr_test::GprDetailControllerFixture {
 protected:
  // The fixture's own SetUp has to run first, since the store and the project used here come from
  // it. Rows and engine answers are prepared before load(), so the controller starts with the
  // three faces already in its lists.
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    await(store->setGroupImage(projectId, folder(QStringLiteral("gpr_1/group_photo.jpg")), 4000, 3000));
    // Two seated faces far from the selection, one known face inside it.
    std::vector<GprGroupFaceInsertRow> rows(3);
    // With side 60 the third face covers 1300 to 1360 both ways, well inside the selection of 1000
    // to 1600. The first two sit at y 100 and can't be taken for repeats of anything found in the
    // crop.
    const float xs[] = {100, 300, 1300};
    for (int i = 0; i < 3; ++i) {
      rows[i].x = xs[i];
      rows[i].y = i < 2 ? 100 : 1300;
      rows[i].width = 60;
      rows[i].height = 60;
      rows[i].gridRow = 1;
      rows[i].gridCol = i + 1;
    }
    // These rows carry no feature, which the matching test relies on: such a face must stay
    // unbound even when a photo is matched next to it.
    await(store->appendGroupFaces(projectId, rows));
    // The same size as the stored record, so no correction takes place until a test changes the
    // record.
    engine.size = bridge::ImageDimensions{4000, 3000};
    // The crop shows (900, 900)-(1700, 1700) at half size.
    engine.crop = bridge::GprCropRegionJpegResult{900, 900, 800, 800, 400, 400};
    engine.items = {bridge::ClusterProgress{"detecting", 0, 1, 0.5, ""}};
    bridge::ImageFaceResult image;
    // The crop shows 800 pixels in 400, so a position maps back as 900 + 2 * p and a side doubles.
    // 101 becomes 1102, which overlaps the face at 1100 almost completely. The last box covers 920
    // to 980: it lies in the crop but short of the selection's edge at 1000, so the margin alone
    // must not let a face in.
    image.faces = {cropFace(100, 100, 30),   // (1100, 1100, 60): new
                   cropFace(101, 101, 30),   // the same face again
                   cropFace(200, 200, 30),   // (1300, 1300): the known face
                   cropFace(10, 10, 30)};    // centre (940, 940): outside the selection
    // One embedding for each face, paired by index, with values that tell them apart. The cases
    // that shorten the list of faces leave these four in place.
    image.embeddings = {std::vector<float>(4, 1), std::vector<float>(4, 2), std::vector<float>(4, 3), std::vector<float>(4, 4)};
    engine.result = bridge::ClusterResult{};
    engine.result->success = true;
    engine.result->image_results = {image};
    load();
  }
  void load() { await(controller->initData()); }
  // A QCoro task runs as soon as it is called, up to its first wait. The clock is therefore moved
  // after the call, to let the dialog's settle time pass, and the task is awaited only then. The
  // page lives until the task is over; a test that closes it early has to do these steps itself.
  void addInRegion(const QRectF& selection, bool withPage = true) {
    auto page = std::make_unique<QWidget>();
    QCoro::Task<> task = controller->addFacesInSelectedRegion(GprPageHandle(withPage ? page.get() : nullptr), selection);
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    await(std::move(task));
  }
  QString privateFolder() const { return *appUserTempFolder(systemTempFolder()); }

  const QRectF selection{QPointF(1000, 1000), QPointF(1600, 1600)};
};

// The complete success path: one crop, one engine request on that file, one row appended to the
// three in SetUp, then re-seating and refreshed lists.
TEST_F(GprRegionAddTest, NewFacesInTheSelectionAreAddedOnceMappedFromTheCropAndEveryFaceIsReSeated) {
  addInRegion(selection);

  // 12 % of the 600 pixel side is 72, so 1000 moves out to 928 and 1600 to 1672.
  ASSERT_EQ(engine.crops.size(), 1u);
  // The selection grown by 12 % each way.
  EXPECT_EQ(engine.crops[0].region, QRectF(QPointF(928, 928), QPointF(1672, 1672)));
  EXPECT_EQ(engine.crops[0].quality, 95);
  const QFileInfo crop(engine.crops[0].outputPath);
  EXPECT_EQ(crop.absolutePath(), privateFolder());
  // Only the front of the name can be compared: it holds the project and the scripted clock's
  // time, and whatever follows the last underscore is left open.
  EXPECT_TRUE(crop.fileName().startsWith(QStringLiteral("gpr_add_face_%1_%2_").arg(projectId).arg(nowMs())))
      << crop.fileName().toStdString();
  EXPECT_FALSE(crop.exists()) << "the crop outlived the operation";
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].paths, QStringList{engine.crops[0].outputPath});
  EXPECT_EQ(engine.requests[0].options.faceDetectScoreThreshold, 0.28F);

  const std::vector<GprGroupFace> faces = controller->groupFaces();
  ASSERT_EQ(faces.size(), 4u);
  const GprGroupFace& added = faces.back();
  EXPECT_EQ(QRectF(added.x, added.y, added.width, added.height), QRectF(1100, 1100, 60, 60));
  // Four floats of four bytes each.
  EXPECT_EQ(added.feature.size(), 16);
  const std::optional<GprFaceLandmark> landmark = gprDecodeLandmarkBlob(added.landmarkBlob);
  ASSERT_TRUE(landmark.has_value());
  // Index 2 is the nose. In the crop it is at 100 + 15 = 115, which maps to 900 + 2 * 115 = 1130.
  EXPECT_DOUBLE_EQ(landmark->points[2].x, 1130);  // the nose, at the face's centre
  for (const GprGroupFace& face : faces) EXPECT_TRUE(face.gridRow.has_value()) << "face " << face.id;
  EXPECT_EQ(controller->project().groupFaceCount, 4);

  ASSERT_EQ(view.bars.size(), 1u);
  // The two repeats are the face at 1102 and the known one at 1300. The face outside the selection
  // appears in neither number.
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已添加 1 个人脸，已跳过 2 个重复"));
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  EXPECT_FALSE(controller->busy());
  EXPECT_FALSE(announced.empty());
}

// Each case changes the answer scripted in SetUp, runs the same selection and puts the answer
// back, so the cases don't build on each other.
TEST_F(GprRegionAddTest, EveryOtherWayOutEndsWithOneLastEventTheBarItNamesAndNoCropLeft) {
  // `bar` is a part of the info bar's text; an empty one means that no bar may appear at all.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString lastMessage;
    QString bar;
  };
  // A result marked unsuccessful still ends with the ordinary last message and tells the failure
  // in the bar, whereas a missing result ends the task as failed. In the first case the face
  // outside the selection must not turn the answer into "nothing addable".
  const Case cases[] = {
      {"only repeats", [this] { engine.result->image_results[0].faces = {cropFace(200, 200, 30), cropFace(10, 10, 30)}; },
       QStringLiteral("完成"), QStringLiteral("检测到的人脸均与已有记录重复")},
      {"nothing addable",
       [this] { engine.result->image_results[0].faces = {cropFace(10, 10, 30)}; },
       QStringLiteral("完成"), QStringLiteral("框选区域内未检测到可添加的人脸")},
      {"no face", [this] { engine.result->image_results[0].faces.clear(); }, QStringLiteral("完成"),
       QStringLiteral("框选区域内未检测到人脸")},
      {"engine reports a failure", [this] { engine.result->success = false; }, QStringLiteral("完成"),
       QStringLiteral("识别失败")},
      {"engine fails", [this] { engine.result.reset(); }, QStringLiteral("失败"), QStringLiteral("engine crashed")},
      {"cancelled", [this] { engine.afterItem = [this](std::size_t) { pressCancel(); }; }, QStringLiteral("已取消"),
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied before arrange(), because one case empties the optional; without the copy put back,
    // the next round would dereference nothing.
    const bridge::ClusterResult designed = *engine.result;
    c.arrange();
    progress.clear();
    view.bars.clear();

    addInRegion(selection);

    ASSERT_EQ(finalEvents().size(), 1u);
    EXPECT_EQ(finalEvents()[0].message, c.lastMessage);
    // Nothing may be published after the final event.
    EXPECT_EQ(progress.back(), finalEvents()[0]);
    EXPECT_EQ(controller->groupFaces().size(), 3u);
    EXPECT_FALSE(controller->busy());
    // A cancel left standing would carry over into the next operation.
    EXPECT_FALSE(controller->cancelRequested());
    EXPECT_TRUE(QDir(privateFolder()).isEmpty()) << "a crop was left behind";
    if (c.bar.isEmpty()) {
      EXPECT_TRUE(view.bars.empty());
    } else {
      ASSERT_EQ(view.bars.size(), 1u);
      // Compared by part, as the engine's error text may be wrapped in a longer message.
      EXPECT_TRUE(view.bars[0].content.contains(c.bar)) << view.bars[0].content.toStdString();
    }
    engine.result = designed;
    engine.afterItem = {};
  }
}

TEST_F(GprRegionAddTest, APageClosedDuringTheSearchStillStoresTheFacesAndEndsTheTask) {
  auto page = std::make_unique<QWidget>();
  // Destroys the page while the engine is still at work. The task holds a page handle and not the
  // widget's ownership, so it has to finish and store the fourth face without a page to show
  // anything on.
  engine.afterItem = [&](std::size_t) { page.reset(); };
  QCoro::Task<> task = controller->addFacesInSelectedRegion(GprPageHandle(page.get()), selection);
  clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
  await(std::move(task));

  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  EXPECT_EQ(controller->groupFaces().size(), 4u);
  EXPECT_FALSE(controller->busy());
  EXPECT_TRUE(QDir(privateFolder()).isEmpty());
}

TEST_F(GprRegionAddTest, ASelectionTooSmallStartsNothingAndAStaleStoredSizeIsCorrected) {
  // The height of 200 doesn't help: one side of 40 is enough to be refused, before a dialog opens
  // or a crop is cut.
  addInRegion(QRectF(1000, 1000, 40, 200));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("框选区域过小，请拖大后再试"));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(engine.crops.empty());

  // The record says half the real size: the selection drawn on it is doubled.
  await(store->updateGroupImageDimensions(projectId, 2000, 1500));
  load();
  view.bars.clear();
  // The real width is 4000 against 2000 on record, a factor of 2: 500 to 800 becomes 1000 to 1600,
  // and the margin then gives the same 928 to 1672 as in the first test.
  addInRegion(QRectF(QPointF(500, 500), QPointF(800, 800)));
  ASSERT_EQ(engine.crops.size(), 1u);
  EXPECT_EQ(engine.crops[0].region, QRectF(QPointF(928, 928), QPointF(1672, 1672)));
  // The corrected size has to reach both the loaded record and the stored one.
  EXPECT_EQ(controller->groupImage()->width, 4000);
  EXPECT_EQ(await(store->getGroupImage(projectId))->height, 3000);
  EXPECT_EQ(controller->groupFaces().size(), 4u);
}

TEST_F(GprRegionAddTest, AnUnboundSinglePhotoIsMatchedToTheAddedFace) {
  const QString photoPath = folder(QStringLiteral("gpr_1/id_photos/a.jpg"));
  const std::int64_t waiting = addIdImage(projectId, QStringLiteral("张三"), photoPath);
  addIdImage(projectId, QStringLiteral("裁剪"), QString());  // cut from the group photo: never matched
  load();
  const bridge::ClusterResult regionResult = *engine.result;
  struct Case {
    const char* name;
    std::vector<bridge::FaceDetection> photoFaces;
    bool bound;
    QString lastBar;
  };
  // The unmatched case comes first because the photo is kept between rounds: once bound, it would
  // already have an avatar box and a feature.
  const Case cases[] = {
      {"no face on it", {}, false, QStringLiteral("人物照未检测到人脸：张三")},
      {"its face found", {cropFace(10, 10, 80), cropFace(0, 0, 200)}, true, QStringLiteral("匹配完成")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp's faces have the ids 1 to 3, so this removes just the face added by the round before.
    exec(QStringLiteral("DELETE FROM gpr_group_face WHERE id > 3"));
    load();
    engine.requests.clear();
    progress.clear();
    view.bars.clear();
    // The operation asks the engine twice. The region's request gets the answer from SetUp, the
    // request for single photos gets one built from the case.
    engine.answerFor = [&](const GprFacePipelineRequest& request) {
      if (!request.singlePersonPhotos) return regionResult;
      bridge::ClusterResult answer;
      answer.success = true;
      bridge::ImageFaceResult image;
      image.image_path = photoPath.toStdString();
      image.faces = c.photoFaces;
      // Indexing is skipped when the photo has no face. Otherwise the first face beats the second
      // on score, 0.95 to 0.3, though the second is larger, so the avatar width of 80 shows that
      // score decides.
      image.faces.empty() ? void() : void(image.faces[0].score = 0.95F);
      // The added face's embedding is all ones. All twos point the same way, which gives a cosine
      // similarity of 1.0; the other face's -1 points the opposite way and would give -1.0.
      for (std::size_t i = 0; i < image.faces.size(); ++i) image.embeddings.push_back(std::vector<float>(4, i == 0 ? 2 : -1));
      answer.image_results = {image};
      return answer;
    };

    addInRegion(selection);

    // The region first, then the photo. The person without a stored path is not sent to the
    // engine.
    ASSERT_EQ(engine.requests.size(), 2u);
    EXPECT_EQ(engine.requests[1].paths, QStringList{photoPath});
    EXPECT_EQ(engine.requests[1].options.useWholeImageIfNoFace, true);
    const GprGroupFace added = controller->groupFaces().back();
    const GprIdImage photo = controller->idImages()[0];
    ASSERT_EQ(photo.id, waiting);
    if (c.bound) {
      EXPECT_EQ(added.idImageId, waiting);
      EXPECT_EQ(added.matchedName, QStringLiteral("张三"));
      EXPECT_NEAR(added.matchScore.value_or(0), 1.0, 1e-9);
      EXPECT_EQ(gprFaceEmbeddingFromFeature(photo.feature), std::vector<float>(4, 2));
      EXPECT_EQ(photo.avatarW, 80);  // the best-scored face of the photo
      EXPECT_EQ(controller->groupFaces()[0].idImageId, std::nullopt) << "a face without an embedding was bound";
    } else {
      EXPECT_EQ(added.idImageId, std::nullopt);
      EXPECT_FALSE(photo.avatarW.has_value());
    }
    ASSERT_FALSE(view.bars.empty());
    EXPECT_EQ(view.bars.back().content, c.lastBar);
    // Matching belongs to the same task, so the second engine request must not add a final event
    // of its own.
    ASSERT_EQ(finalEvents().size(), 1u);
    EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
    EXPECT_FALSE(controller->busy());
  }
}

}  // namespace
}  // namespace gpr_region_add_test
