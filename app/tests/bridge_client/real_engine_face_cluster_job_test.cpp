// The face clustering batch job run from the app against the real engine library, with generated contract
// models loaded through the client. The detector finds a face where red is bright, so each photo's 8 × 8
// red spot is one face; the recognition model embeds the mean colour around the face, so the background
// colour (without red, which the detector would see) makes the "person".
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "bridge_client/stream_items.h"
#include "run_until_done.h"
#include "support/contract_face_models.h"

namespace test_support {
namespace {

using bridge::ClusterProgress;

constexpr int kPhotoCount = 50;
constexpr int kSpotSide = 8;
constexpr double kSimilarityThreshold = 0.9;
// Backgrounds far apart for the contract recogniser: black, blue, cyan.
const std::array<QColor, 3> kPersonBackgrounds{QColor(0, 0, 0), QColor(0, 0, 255), QColor(0, 255, 255)};

struct GeneratedPhoto {
  int person = 0;
  QRect spot;
};

// Reads the whole stream and asks the engine to cancel its face jobs once the cancelAt-th item is in.
QCoro::Task<std::vector<ClusterProgress>> readCancellingAt(EngineStream<ClusterProgress> stream, size_t cancelAt) {
  std::vector<ClusterProgress> items;
  while (std::optional<ClusterProgress> item = co_await stream.next()) {
    items.push_back(*item);
    if (items.size() == cancelAt) co_await EngineApi::cancelAllFaceTasks();
  }
  co_return items;
}

class FaceClusterJobOnRealEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    runUntilDone(EngineApi::clearBasicModels());
    loadContractFaceModels();
    // A result an earlier run left behind would be taken in place of this test's.
    (void)engineErrorOf(EngineApi::getLastClusterResult());
    for (int i = 0; i < kPhotoCount; ++i) writePhoto(i);
  }

  void TearDown() override { runUntilDone(EngineApi::clearBasicModels()); }

  // Spots on the detector's 8-pixel grid, away from the border, at a different place in every photo.
  void writePhoto(int index) {
    const GeneratedPhoto photo{index % int(kPersonBackgrounds.size()),
                               QRect(80 + kSpotSide * ((index * 7) % 50), 80 + kSpotSide * ((index * 3) % 30),
                                     kSpotSide, kSpotSide)};
    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(kPersonBackgrounds[size_t(photo.person)]);
    QPainter(&image).fillRect(photo.spot, QColor(255, 0, 0));
    const QString path = folder.filePath(QStringLiteral("photo_%1.png").arg(index, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(image.save(path, "PNG"));
    paths.append(path);
    photos.insert(path, photo);
  }

  EngineStream<ClusterProgress> startJob() {
    return EngineApi::batchProcessWithProgress(paths, kSimilarityThreshold, false,
                                               FaceBatchOptions{.faceQualityThreshold = 0.0f});  // gate off
  }

  QTemporaryDir folder;
  QStringList paths;
  QHash<QString, GeneratedPhoto> photos;
};

const ClusterProgress kStartItem{"detecting", 0, kPhotoCount, 0.0, "正在处理 1 / 50 张"};
const QString kNoResult = QStringLiteral("没有可用的聚类结果");

TEST_F(FaceClusterJobOnRealEngine, ProgressComesInStageOrderThenTheFullResultIsTakenOnce) {
  const std::vector<ClusterProgress> items = runUntilDone(readToEnd(startJob()));
  ASSERT_GE(items.size(), 7u);
  EXPECT_EQ(items.front(), kStartItem);
  const ClusterProgress done{"completed", kPhotoCount, kPhotoCount, 1.0, "完成：50 张照片，50 张脸，3 组"};
  EXPECT_EQ(items.back(), done);

  // detecting … then exactly the clustering steps, then completed.
  const auto firstClustering = std::ranges::find(items, std::string("clustering"), &ClusterProgress::stage);
  ASSERT_NE(firstClustering, items.end());
  for (auto it = items.begin(); it != firstClustering; ++it) {
    EXPECT_EQ(it->stage, "detecting");
    EXPECT_GE(it->progress, 0.0);
    EXPECT_LE(it->progress, 0.85);
  }
  const std::vector<ClusterProgress> clusteringSteps(firstClustering, items.end() - 1);
  const std::vector<ClusterProgress> expectedSteps{{"clustering", 0, 50, 0.85, "正在分片…"},
                                                   {"clustering", 0, 50, 0.86, "正在分片…"},
                                                   {"clustering", 25, 50, 0.9, "正在分片…"},
                                                   {"clustering", 50, 50, 0.94, "正在分片…"},
                                                   {"clustering", 50, 50, 0.98, "正在分片…"}};
  EXPECT_EQ(clusteringSteps, expectedSteps);

  const bridge::ClusterResult result = runUntilDone(EngineApi::getLastClusterResult());
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(result.error_message);
  EXPECT_EQ(result.total_images, 50u);
  EXPECT_EQ(result.total_faces, 50u);
  EXPECT_EQ(result.total_clusters, 3u);
  EXPECT_EQ(result.stats, (bridge::ClusterStats{50, 3, 17, 16, 50.0 / 3.0}));

  // One face per photo, where its spot is; the global face index follows the result's photo order.
  ASSERT_EQ(result.image_results.size(), size_t(kPhotoCount));
  std::vector<int> personOfFace;
  std::set<QString> seen;
  for (const bridge::ImageFaceResult& image : result.image_results) {
    const QString path = QString::fromStdString(image.image_path);
    ASSERT_TRUE(photos.contains(path)) << image.image_path;
    seen.insert(path);
    ASSERT_EQ(image.faces.size(), 1u) << image.image_path;
    ASSERT_EQ(image.embeddings.size(), 1u);
    EXPECT_FALSE(image.error);
    EXPECT_TRUE(image.phash.has_value());
    const bridge::FaceBox& box = image.faces[0].box;
    const QPointF centre = QRectF(photos[path].spot).center();
    EXPECT_TRUE(QRectF(box.x, box.y, box.width, box.height).contains(centre)) << image.image_path;
    personOfFace.push_back(photos[path].person);
  }
  EXPECT_EQ(seen.size(), size_t(kPhotoCount)) << "every photo once";

  ASSERT_EQ(result.clusters.size(), 3u);
  std::set<int> personsSeen;
  for (const bridge::FaceCluster& cluster : result.clusters) {
    ASSERT_FALSE(cluster.face_indices.empty());
    EXPECT_EQ(cluster.face_count, cluster.face_indices.size());
    const int person = personOfFace.at(cluster.face_indices.front());
    for (uint64_t face : cluster.face_indices) EXPECT_EQ(personOfFace.at(face), person) << "one person per cluster";
    personsSeen.insert(person);
  }
  EXPECT_EQ(personsSeen.size(), 3u);

  EXPECT_EQ(engineErrorOf(EngineApi::getLastClusterResult()), kNoResult);
}

TEST_F(FaceClusterJobOnRealEngine, ACancelMidRunEndsTheStreamWithTheCancelledForm) {
  // Cancelled when the first item after the start item arrives, while most photos are still ahead.
  const std::vector<ClusterProgress> items = runUntilDone(readCancellingAt(startJob(), 2));
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items.front(), kStartItem);
  EXPECT_EQ(items.back(), (ClusterProgress{"cancelled", 0, kPhotoCount, 0.0, "已取消"}));
  for (auto it = items.begin(); it != items.end() - 1; ++it) EXPECT_EQ(it->stage, "detecting");

  const bridge::ClusterResult result = runUntilDone(EngineApi::getLastClusterResult());
  bridge::ClusterResult cancelled;
  cancelled.success = false;
  cancelled.error_message = "已取消";
  cancelled.total_images = kPhotoCount;
  EXPECT_EQ(result, cancelled) << "the photos done before the cancel are dropped";
  EXPECT_EQ(engineErrorOf(EngineApi::getLastClusterResult()), kNoResult);

  // Nothing is left running: the next job runs to its end.
  const std::vector<ClusterProgress> again = runUntilDone(readToEnd(startJob()));
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.back().stage, "completed");
  EXPECT_TRUE(runUntilDone(EngineApi::getLastClusterResult()).success);
}

}  // namespace
}  // namespace test_support
