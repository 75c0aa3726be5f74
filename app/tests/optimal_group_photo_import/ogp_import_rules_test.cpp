// The pure rules of an import: the no-face explanation, the positional remap, eye-state updates, overlap
// links, and the held-result lock.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bridge_client/engine_held_result_lock.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/service/import/ogp_eye_status_updates.h"
#include "optimal_group_photo/service/import/ogp_face_iou_match.h"
#include "optimal_group_photo/service/import/ogp_import_no_face_message.h"
#include "optimal_group_photo/service/import/ogp_import_sources.h"
#include "optimal_group_photo/service/import/ogp_replacement_remap.h"
#include "run_until_done.h"

namespace ogp_import_test {
namespace {

// Builds a result without faces. The height is fixed at 1000, so longSide is truly the longer side
// from 1000 upwards.
bridge::ImageFaceResult noFacePhoto(std::optional<std::string> error, std::optional<bridge::OgpImportDetectDiag> diag,
                                    std::uint32_t longSide = 2000) {
  bridge::ImageFaceResult result;
  result.image_path = "/p.jpg";
  result.error = std::move(error);
  result.detect_diag = diag;
  result.width = longSide;
  result.height = 1000;
  return result;
}

// The first number is the faces found and the second those that were kept. Found but not kept
// leads to the advice about clarity; nothing found leads on to the size of the photo.
const bridge::OgpImportDetectDiag kNothingFound{0, 0, false, 1};
const bridge::OgpImportDetectDiag kFoundNoneKept{3, 0, false, 1};

TEST(OgpNoFaceMessage, NamesTheClassesOfThePhotos) {
  // The leading 处理异常 is dropped as a prefix before the cut, so the message shows 80 of the 100
  // letters and an ellipsis.
  const std::string longError = "处理异常: " + std::string(100, 'x');
  struct Case {
    const char* name;
    std::vector<bridge::ImageFaceResult> results;
    QString message;
  };
  // A photo with a real error counts as an error; without one, faces found but not kept count as
  // unclear. When nothing was found, a long side of 3000 or more counts as faces too small, unless
  // the photo was already searched in tiles: 3000 gets that message, 2999 the general one. Photos
  // of several classes are counted in one sentence, while a single class has a text of its own.
  const std::vector<Case> cases{
      {"none", {}, QStringLiteral("没有检测到人脸，请使用含清晰正脸的照片")},
      {"three classes",
       {noFacePhoto("打开照片失败: bad", std::nullopt), noFacePhoto(std::nullopt, kFoundNoneKept),
        noFacePhoto(std::nullopt, kNothingFound, 4000)},
       QStringLiteral("导入的 3 张照片中：1 张处理异常，1 张人脸不够清晰，1 张人脸在画面中过小。请换用人脸更大、更清晰的照片")},
      {"all errors, cut", {noFacePhoto(longError, std::nullopt)},
       QStringLiteral("照片处理失败：") + QString(80, u'x') + QStringLiteral("…。请检查照片是否损坏，或可用运行内存是否足够")},
      {"blank error is no error", {noFacePhoto(" ", std::nullopt)}, QStringLiteral("照片中未检测到人脸，请使用含清晰正脸的照片")},
      {"all not clear", {noFacePhoto(std::nullopt, kFoundNoneKept)},
       QStringLiteral("已检测到人脸，但均未达到清晰度要求，请换用更清晰、正面的照片")},
      {"large photo", {noFacePhoto(std::nullopt, kNothingFound, 3000)}, QStringLiteral("照片分辨率较高，人脸在画面中占比过小，未能检出。")},
      {"large photo searched in tiles", {noFacePhoto(std::nullopt, bridge::OgpImportDetectDiag{0, 0, true, 1}, 5000)},
       QStringLiteral("照片中未检测到人脸，请使用含清晰正脸的照片")},
      {"small photo", {noFacePhoto(std::nullopt, kNothingFound, 2999)}, QStringLiteral("照片中未检测到人脸，请使用含清晰正脸的照片")},
  };
  for (const Case& c : cases) EXPECT_EQ(explainOgpImportNoFaces(c.results), c.message) << c.name;
}

TEST(OgpNoFaceMessage, ShortErrorDropsOnePrefixAndCutsAt80) {
  EXPECT_EQ(ogpImportShortError(std::nullopt), QStringLiteral("未知错误"));
  EXPECT_EQ(ogpImportShortError(std::string()), QStringLiteral("未知错误"));
  // Only the outer prefix goes; the second one is part of the reason and stays.
  EXPECT_EQ(ogpImportShortError("找人脸失败: 打开照片失败: x"), QStringLiteral("打开照片失败: x"));
  EXPECT_EQ(ogpImportShortError(std::string(80, 'y')), QString(80, u'y'));
  // 80 letters fit whole; the 81st is what brings the cut and the ellipsis.
  EXPECT_EQ(ogpImportShortError(std::string(81, 'y')), QString(80, u'y') + QStringLiteral("…"));
}

// A face's index in its image's old list is looked up in the new list of the same image. Face 11
// is at index 1 of image 1 and becomes 31; face 12 is at index 2, where the new list has ended, so
// it has no successor. An unknown face or image gives none either.
TEST(OgpReplacementRemap, FacesAreFoundAgainByPosition) {
  const OgpFaceIdsByImage oldIds{{1, {10, 11, 12}}, {2, {20}}};
  const OgpFaceIdsByImage newIds{{1, {30, 31}}, {2, {40}}};
  struct Case {
    std::int64_t face;
    std::int64_t image;
    std::optional<std::int64_t> expected;
  };
  const std::vector<Case> cases{{10, 1, 30}, {11, 1, 31}, {12, 1, std::nullopt}, {20, 2, 40},
                                {99, 1, std::nullopt}, {10, 3, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ogpRemapFaceId(c.face, c.image, oldIds, newIds), c.expected) << c.face;
}

TEST(OgpEyeStatusUpdates, MissingFlagsAreOpenAndMissingProbabilitiesAbsent) {
  std::vector<OgpFaceModel> faces(3);
  faces[0].id = 1;
  faces[1].id = 2;
  faces[2].id = 3;
  // One flag and two probabilities for three faces: the result has one update per face, and the
  // shorter inputs are filled up.
  const auto updates = ogpBuildEyeStatusUpdates({true}, faces, {0.1f, 0.2f});
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(updates[0].faceId, 1);
  EXPECT_TRUE(updates[0].hasClosed);
  // The float 0.1f widened to double is not exactly 0.1, so an exact comparison would fail.
  EXPECT_NEAR(*updates[0].minEyeOpenProb, 0.1, 1e-6);
  EXPECT_FALSE(updates[1].hasClosed);
  EXPECT_NEAR(*updates[1].minEyeOpenProb, 0.2, 1e-6);
  EXPECT_FALSE(updates[2].hasClosed);
  EXPECT_FALSE(updates[2].minEyeOpenProb.has_value());
}

// A face the check covered without a probability (its eyes not found) is checked, never asked about again;
// only a face beyond the output stays unchecked.
TEST(OgpEyeStatusUpdates, AFaceCheckedWithoutAProbabilityCountsAsChecked) {
  std::vector<OgpFaceModel> faces(3);
  for (std::size_t i = 0; i < faces.size(); ++i) faces[i].id = static_cast<std::int64_t>(i) + 1;
  const auto updates = ogpBuildEyeStatusUpdates({false, false}, faces, {1.0f, std::nullopt});
  ASSERT_EQ(updates.size(), 3u);
  struct Case {
    std::optional<double> stored;
    bool checked;
    std::optional<double> probability;
  };
  // An empty probability inside the output is stored as kOgpEyesNotLocated, while a face past its
  // end is stored as empty. That difference keeps the second face from being checked again and
  // leaves the third to be asked about.
  const Case expected[] = {{1.0, true, 1.0}, {kOgpEyesNotLocated, true, std::nullopt}, {std::nullopt, false, std::nullopt}};
  for (std::size_t i = 0; i < updates.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(updates[i].minEyeOpenProb, expected[i].stored);
    OgpFaceModel stored;
    // Passes the stored value back through a model, as the marker must count as checked and yet
    // must not come out as a probability.
    stored.minEyeOpenProb = updates[i].minEyeOpenProb;
    EXPECT_EQ(stored.eyesChecked(), expected[i].checked);
    EXPECT_EQ(stored.eyeOpenProbability(), expected[i].probability);
    EXPECT_EQ(OgpProjectDetailController::imageNeedsClosedEyeDetection({stored}), !expected[i].checked);
  }
}

// The boxes here and in detectionAt share the same top and height, so the overlap depends on the
// horizontal shift alone.
OgpFaceModel original(std::int64_t id, double x, std::optional<std::int64_t> cluster = std::nullopt) {
  OgpFaceModel face;
  face.id = id;
  face.x = x;
  face.y = 0;
  face.width = 100;
  face.height = 100;
  face.clusterId = cluster;
  return face;
}

bridge::FaceDetection detectionAt(float x, float width = 100) {
  bridge::FaceDetection detection;
  detection.box = {x, 0, width, 100};
  return detection;
}

TEST(OgpFaceIouMatch, OverlapDecidesAndEarlierDetectionsWin) {
  // IoU of [0,100] with [s, s+100]: (100 - s) / (100 + s).
  const float iou06 = 25.0f;                   // 75/125 = 0.6
  const float iou08 = 100.0f / 9.0f;           // ≈ 0.8
  // The shift is about 34.2, so the overlap is 65.8/134.2 = 0.49, just under the limit of one
  // half.
  const float iou049 = 100.0f * 51 / 149;      // just below 0.49..0.5
  struct Case {
    const char* name;
    std::vector<bridge::FaceDetection> detections;
    std::vector<OgpFaceModel> originals;
    std::map<std::size_t, std::int64_t> faces;
    std::map<std::size_t, std::int64_t> clusters;
  };
  // The maps are keyed by detection index, and detections without a match are left out: in the
  // first case index 1 is missing. In the second, the detection with 0.6 comes first and takes the
  // face although the next one would reach 0.8, so an original is given away once and order beats
  // the better overlap. An original without a cluster still gives its face id.
  const std::vector<Case> cases{
      {"three over two", {detectionAt(0), detectionAt(500), detectionAt(1000)}, {original(7, 2, 70), original(8, 1002, 80)},
       {{0, 7}, {2, 8}}, {{0, 70}, {2, 80}}},
      {"first in order takes it", {detectionAt(iou06), detectionAt(iou08)}, {original(7, 0, 70)}, {{0, 7}}, {{0, 70}}},
      {"below one half", {detectionAt(iou049)}, {original(7, 0)}, {}, {}},
      {"no cluster", {detectionAt(0)}, {original(7, 0)}, {{0, 7}}, {}},
  };
  for (const Case& c : cases) {
    const OgpDetectedFaceMapping mapping = ogpMapDetectedFacesToOriginal(c.detections, c.originals);
    EXPECT_EQ(mapping.faceIdByIndex, c.faces) << c.name;
    EXPECT_EQ(mapping.clusterIdByIndex, c.clusters) << c.name;
  }
  EXPECT_NEAR(ogpBoxIou(0, 0, 100, 100, iou06, 0, 100, 100), 0.6, 1e-6);
  EXPECT_LT(ogpBoxIou(0, 0, 100, 100, iou049, 0, 100, 100), 0.5);
  EXPECT_EQ(ogpBoxIou(0, 0, 10, 10, 10, 0, 10, 10), 0) << "touching edges do not overlap";
}

// The id and its negative mark the start and end of one hold. The guard lives until the coroutine
// ends, so both are written before the next waiter gets the lock. The lock and the list are taken
// by reference and must outlive the task.
QCoro::Task<> holdLock(EngineHeldResultLock& lock, std::vector<int>& order, int id) {
  auto locking = lock.acquire();
  EngineHeldResultLock::Guard guard = co_await locking;
  order.push_back(id);
  order.push_back(-id);
}

TEST(EngineHeldResultLock, HoldersFollowOneAnotherInArrivalOrder) {
  EngineHeldResultLock lock;
  std::vector<int> order;
  // Kept in an optional so that the test can release the lock at a chosen moment with reset.
  std::optional<EngineHeldResultLock::Guard> first = test_support::runUntilDone(lock.acquire());
  ASSERT_TRUE(lock.isHeld());
  // A QCoro task starts running when it is called, so both holders are already queued, in this
  // order, when the calls return.
  QCoro::Task<> second = holdLock(lock, order, 2);
  QCoro::Task<> third = holdLock(lock, order, 3);
  EXPECT_TRUE(order.empty()) << "both wait for the first holder";
  EXPECT_EQ(lock.waiting(), 2u);
  first.reset();
  // Checked before any event loop runs: releasing the first guard resumes the waiters within that
  // same call, one after the other.
  EXPECT_EQ(order, (std::vector<int>{2, -2, 3, -3}));
  EXPECT_FALSE(lock.isHeld());
  test_support::runUntilDone(std::move(second));
  test_support::runUntilDone(std::move(third));
}

TEST(EngineHeldResultLock, AMovedGuardReleasesOnce) {
  EngineHeldResultLock lock;
  EngineHeldResultLock::Guard a = test_support::runUntilDone(lock.acquire());
  EngineHeldResultLock::Guard b = std::move(a);
  EXPECT_FALSE(a.ownsLock());
  // The moved-from guard no longer owns anything, so releasing it must not free the lock that b
  // holds.
  a.release();
  EXPECT_TRUE(lock.isHeld());
  b.release();
  EXPECT_FALSE(lock.isHeld());
}

TEST(OgpImportSources, AFolderGivesItsPhotosAndRawFilesButNoOtherOrHiddenFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir(dir.path()).mkpath(QStringLiteral("sub"));
  // The files stay empty, so the choice rests on their names. The set covers an upper-case ending,
  // a raw file, a foreign type, a hidden photo and one in a subfolder.
  for (const char* name : {"a.JPG", "b.nef", "c.txt", ".d.jpg", "sub/e.png"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QStringList files = test_support::runUntilDone(ogpImportableFolderFiles(dir.path()));
  // Sorted because the test does not rely on the order in which a folder is read.
  files.sort();
  EXPECT_EQ(files, (QStringList{dir.filePath(QStringLiteral("a.JPG")), dir.filePath(QStringLiteral("b.nef")),
                                dir.filePath(QStringLiteral("sub/e.png"))}));
  // Works on the path text, as these files do not exist. The hidden name is dropped and the other
  // path is cleaned of its doubled slash and dot.
  EXPECT_EQ(ogpImportablePaths({QStringLiteral("/x/.hidden.jpg"), QStringLiteral("/x//y/./a.jpg")}),
            QStringList{QStringLiteral("/x/y/a.jpg")});
}

TEST(OgpImportSources, OutcomeMessages) {
  struct Case {
    OgpImageImportOutcome outcome;
    std::optional<OgpImportOutcomeMessage> message;
  };
  // The arguments of success are the imported photos and then the duplicates. Duplicates are what
  // call for a message: 3 imported without any gives none, and so does a cancel without any. A
  // failure passes on its own text with the error flag set.
  const std::vector<Case> cases{
      {OgpImageImportOutcome::success(3, 2), OgpImportOutcomeMessage{false, QStringLiteral("2 张照片已重复，成功导入 3 张照片")}},
      {OgpImageImportOutcome::success(0, 2), OgpImportOutcomeMessage{false, QStringLiteral("2 张照片已重复")}},
      {OgpImageImportOutcome::success(3, 0), std::nullopt},
      {OgpImageImportOutcome::cancelled(4), OgpImportOutcomeMessage{false, QStringLiteral("4 张照片已重复")}},
      {OgpImageImportOutcome::cancelled(0), std::nullopt},
      {OgpImageImportOutcome::failed(1, QStringLiteral("项目不存在")), OgpImportOutcomeMessage{true, QStringLiteral("项目不存在")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ogpImportOutcomeMessage(c.outcome), c.message) << c.outcome.message.toStdString();
}

}  // namespace
}  // namespace ogp_import_test
