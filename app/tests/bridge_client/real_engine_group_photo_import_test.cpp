// The best group photo's import batch run from the app against the real engine library, with generated
// contract models loaded through the client: the detector finds a face of about 70 pixels around each red
// 8 × 8 spot. The quality model stays unloaded, so no face is gated out.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_group_photo_import_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "bridge_client/stream_items.h"

namespace test_support {
namespace {

using bridge::OgpImportImageProgress;
using bridge::OgpImportPipelineImageInput;

constexpr double kProjectQualityThreshold = 0.4;

// Reads the whole stream and asks the engine to cancel its imports once the first item is in.
QCoro::Task<std::vector<OgpImportImageProgress>> readImportCancellingAtFirstItem(
    EngineStream<OgpImportImageProgress> stream) {
  std::vector<OgpImportImageProgress> items;
  while (std::optional<OgpImportImageProgress> item = co_await stream.next()) {
    items.push_back(*item);
    if (items.size() == 1) co_await EngineApi::cancelOgpImportTasks();
  }
  co_return items;
}

// The final items ("completed" or "failed") of each photo, by the path the items carry.
std::map<std::string, std::vector<OgpImportImageProgress>> finalItemsByPath(
    const std::vector<OgpImportImageProgress>& items) {
  std::map<std::string, std::vector<OgpImportImageProgress>> finals;
  for (const auto& item : items) {
    if (item.state == "completed" || item.state == "failed") finals[item.image_path].push_back(item);
  }
  return finals;
}

class GroupPhotoImportOnRealEngine : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    loadContractModel("face_detection", "VEXILO_APP_DETECTOR_MODELS_DIR", "face_detection.onnx");
    loadContractModel("face_recognition", "VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", "face_recognition.onnx");
    loadContractModel("landmark_106", "VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", "landmark_106.onnx");
    loadContractModel("eye_classifier", "VEXILO_APP_EYE_MODELS_DIR", "eye_classifier.onnx");
    loadContractModel("face_mesh", "VEXILO_APP_EYE_MODELS_DIR", "face_mesh.onnx");
    // An output an earlier run left behind would be taken in place of this test's.
    (void)engineErrorOf(EngineApi::ogpTakeImportPipelineBatchResult());
  }

  // 640 × 480, with a red spot on a detector cell per face.
  QString writePhoto(const QString& name, const std::vector<QPoint>& spots) {
    std::vector<std::pair<QRect, QColor>> patches;
    for (const QPoint& spot : spots) patches.emplace_back(QRect(spot, QSize(8, 8)), QColor(255, 0, 0));
    return writeBlackPhoto(name, QSize(640, 480), patches);
  }
};

// The engine answers 0 when no import runs (else the milliseconds it waited for them to end).
TEST_F(GroupPhotoImportOnRealEngine, NothingToCancelWhenNoImportRuns) {
  EXPECT_EQ(runUntilDone(EngineApi::cancelOgpImportTasks()), 0u);
}

TEST_F(GroupPhotoImportOnRealEngine, ImportStreamsEveryPhotoToItsFinalItemThenItsOutputIsTakenOnceInInputOrder) {
  runUntilDone(EngineApi::ogpWarmupImportModels());
  const QString one = writePhoto(QStringLiteral("一人.png"), {{96, 104}});
  const QString two = writePhoto(QStringLiteral("两人.png"), {{96, 104}, {400, 200}});
  const QString working = writePhoto(QStringLiteral("工作副本.png"), {{296, 304}});
  const std::string source = folder.filePath(QStringLiteral("原片.png")).toStdString();  // known, not opened
  const std::string missing = folder.filePath(QStringLiteral("不见了.png")).toStdString();
  const std::vector<OgpImportPipelineImageInput> photos{{one.toStdString(), {}, {}, {}},
                                                        {two.toStdString(), {}, {}, {}},
                                                        {source, {}, {}, working.toStdString()},
                                                        {missing, {}, {}, {}}};
  const std::vector<std::string> reported{one.toStdString(), two.toStdString(), working.toStdString(), missing};

  const auto items = runUntilDone(
      readToEnd(EngineApi::ogpRunImportPipelineBatchWithProgress(photos, true, kProjectQualityThreshold)));
  ASSERT_FALSE(items.empty());
  for (const auto& item : items) {
    EXPECT_EQ(item.total, 4u);
    EXPECT_GE(item.progress, 0.0);
    EXPECT_LE(item.progress, 1.0);
  }
  EXPECT_EQ(std::ranges::max(items, {}, &OgpImportImageProgress::finished).finished, 4u);
  const auto finals = finalItemsByPath(items);
  ASSERT_EQ(finals.size(), 4u) << "one final item per photo, under the path it was given as";
  for (const auto& photo : photos) {
    SCOPED_TRACE(photo.path);
    ASSERT_EQ(finals.count(photo.path), 1u);
    ASSERT_EQ(finals.at(photo.path).size(), 1u);
    const OgpImportImageProgress& last = finals.at(photo.path).front();
    EXPECT_EQ(last.state, photo.path == missing ? "failed" : "completed");
    EXPECT_EQ(last.progress, 1.0);
  }
  EXPECT_EQ(finals.at(missing).front().label, "照片打不开，已跳过");

  const bridge::OgpImportPipelineBatchOutput output = runUntilDone(EngineApi::ogpTakeImportPipelineBatchResult());
  ASSERT_EQ(output.image_results.size(), 4u);
  ASSERT_EQ(output.eye_results.size(), 4u);
  const size_t faceCounts[] = {1, 2, 1, 0};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(reported[i]);
    const bridge::ImageFaceResult& result = output.image_results[i];
    EXPECT_EQ(result.image_path, reported[i]);
    EXPECT_EQ(output.eye_results[i].image_path, reported[i]);
    ASSERT_EQ(result.faces.size(), faceCounts[i]);
    EXPECT_EQ(result.embeddings.size(), faceCounts[i]);
    for (const auto& face : result.faces) {
      ASSERT_TRUE(face.landmarks && face.landmarks->points);
      EXPECT_EQ(face.landmarks->points->size(), 106u);
    }
    if (reported[i] == missing) continue;
    EXPECT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.width, 640u);
    EXPECT_EQ(result.height, 480u);
    EXPECT_EQ(output.eye_results[i].closed_per_face.size(), faceCounts[i]) << "the eyes of every face were checked";
  }
  const std::optional<std::string>& unreadable = output.image_results[3].error;
  ASSERT_TRUE(unreadable);
  EXPECT_TRUE(unreadable->starts_with("打开照片失败: ")) << *unreadable;

  EXPECT_EQ(engineErrorOf(EngineApi::ogpTakeImportPipelineBatchResult()), QStringLiteral("无 OGP 导入流水线结果"));
}

TEST_F(GroupPhotoImportOnRealEngine, CancelledImportStillEndsItsStreamAndLeavesOneResultPerPhoto) {
  std::vector<OgpImportPipelineImageInput> photos;
  for (int i = 0; i < 16; ++i) {
    const QString path = writePhoto(QStringLiteral("photo_%1.png").arg(i), {{96 + 8 * i, 104}});
    photos.push_back({path.toStdString(), {}, {}, {}});
  }
  const auto items = runUntilDone(readImportCancellingAtFirstItem(
      EngineApi::ogpRunImportPipelineBatchWithProgress(photos, false, kProjectQualityThreshold)));
  EXPECT_FALSE(items.empty());

  // The photos that were done before the cancel keep their faces; the others carry the cancel text.
  const bridge::OgpImportPipelineBatchOutput output = runUntilDone(EngineApi::ogpTakeImportPipelineBatchResult());
  ASSERT_EQ(output.image_results.size(), photos.size());
  size_t cancelled = 0;
  for (size_t i = 0; i < photos.size(); ++i) {
    SCOPED_TRACE(photos[i].path);
    const bridge::ImageFaceResult& result = output.image_results[i];
    EXPECT_EQ(result.image_path, photos[i].path);
    if (result.error) {
      EXPECT_EQ(*result.error, "任务已取消");
      ++cancelled;
    } else {
      EXPECT_EQ(result.faces.size(), 1u);
    }
  }
  EXPECT_GT(cancelled, 0u) << "the cancel reached the running import";
  EXPECT_EQ(runUntilDone(EngineApi::cancelOgpImportTasks()), 0u) << "nothing runs any more";
}

}  // namespace
}  // namespace test_support
