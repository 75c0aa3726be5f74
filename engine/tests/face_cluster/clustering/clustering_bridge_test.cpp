// clusterFaces, clusterFromPreparedImageResults and getLastClusterResult through engine_dispatch.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "bridge/records/cluster_face_input.h"
#include "face_cluster/clustering/cluster_fixtures.h"
#include "face_cluster/clustering/cluster_result_assembly.h"
#include "face_cluster/clustering/label_propagation.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "support/call_buffer.h"
#include "support/log_capture.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

constexpr uint8_t kSuccess = 0;
constexpr uint8_t kError = 1;
constexpr uint8_t kStreamClosed = 2;

int64_t dispatch(FunctionId id, const std::vector<uint8_t>& arguments) {
  RecordingPort::instance().install();
  const int64_t port = RecordingPort::instance().new_port();
  const CallBuffer buffer = call_buffer(arguments);
  engine_dispatch(bridge::to_int(id), port, buffer.data, buffer.alloc_len, buffer.data_len);
  return port;
}

template <class... Args>
Bytes call(FunctionId id, const Args&... args) {
  return RecordingPort::instance().wait_for(dispatch(id, encode_arguments(args...)), 1).at(0).bytes;
}

template <class T>
T value_of(const Bytes& reply) {
  if (reply.at(0) != kSuccess) throw std::runtime_error("not a success reply: " + text_of(reply));
  bridge::BridgeReader reader(std::span<const uint8_t>(reply).subspan(1), bridge::Direction::engine_to_app);
  return bridge::read<T>(reader);
}

std::string error_of(const Bytes& reply) {
  EXPECT_EQ(reply.at(0), kError);
  return text_of(reply);
}

bridge::ClusterFaceInput face_input(std::string path, std::vector<float> feature, float score = 0.9f) {
  return {std::move(path), 42, std::move(feature), detection(10, 10, score)};
}

class ClusteringBridge : public ::testing::Test {
 protected:
  void SetUp() override { (void)take_cluster_result(last_cluster_result()); }
  void TearDown() override { (void)take_cluster_result(last_cluster_result()); }

  // Calls clusterFromPreparedImageResults; the reply, and the items of its stream once it closed.
  std::pair<Bytes, std::vector<bridge::ClusterProgress>> prepared(const std::vector<bridge::ImageFaceResult>& photos,
                                                                   size_t item_count, double threshold = 0.9) {
    const int64_t stream = RecordingPort::instance().new_port();
    const Bytes reply = call(FunctionId::cluster_from_prepared_image_results, photos, threshold,
                             bridge::StreamPort{stream});
    const auto messages = RecordingPort::instance().wait_for(stream, item_count + 1);
    std::vector<bridge::ClusterProgress> items;
    for (size_t i = 0; i < item_count; ++i) items.push_back(value_of<bridge::ClusterProgress>(messages[i].bytes));
    EXPECT_EQ(messages.at(item_count).bytes, Bytes{kStreamClosed});
    return {reply, items};
  }
};

struct ClusterFacesErrorCase {
  const char* name;
  std::vector<bridge::ClusterFaceInput> inputs;
  std::string error;
};

class ClusterFacesErrors : public ::testing::TestWithParam<ClusterFacesErrorCase> {};

TEST_P(ClusterFacesErrors, FirstFailingInputDecides) {
  EXPECT_EQ(error_of(call(FunctionId::cluster_faces, GetParam().inputs, 0.5)), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClusterFacesErrors,
    ::testing::Values(
        ClusterFacesErrorCase{"empty_vector_at_3",
                              {face_input("a", {1, 0}), face_input("b", {1, 0}), face_input("c", {1, 0, 0}),
                               face_input("d", {}), face_input("e", {})},
                              "特征向量为空: 索引 3"},
        ClusterFacesErrorCase{"empty_first",
                              {face_input("a", {}), face_input("b", {1})},
                              "特征向量为空: 索引 0"},
        ClusterFacesErrorCase{"length_mismatch",
                              {face_input("a", {1, 0}), face_input("b", {1, 0}), face_input("c", {1, 0, 0}),
                               face_input("d", {1})},
                              "特征向量长度不一致: 索引 0 长度为 2, 索引 2 长度为 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClusteringBridge, ClusterFacesAnswersTheClustersWithoutSplitOrFlags) {
  EXPECT_TRUE(value_of<std::vector<bridge::FaceCluster>>(
                  call(FunctionId::cluster_faces, std::vector<bridge::ClusterFaceInput>{}, 0.5))
                  .empty());

  const auto one = value_of<std::vector<bridge::FaceCluster>>(
      call(FunctionId::cluster_faces, std::vector{face_input("a", {0.2f, 0.1f})}, 0.5));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].face_indices, std::vector<uint64_t>{0});
  EXPECT_EQ(one[0].face_count, 1u);

  // Faces 0 and 2 share a photo and a person: clusterFaces does not split them.
  const std::vector<bridge::ClusterFaceInput> inputs = {face_input("p", {1, 0, 0}, 0.5f), face_input("q", {0, 1, 0}),
                                                        face_input("p", {1, 0.01f, 0}, 0.7f),
                                                        face_input("r", {0, 1, 0.02f})};
  const auto clusters = value_of<std::vector<bridge::FaceCluster>>(call(FunctionId::cluster_faces, inputs, 0.9));
  EXPECT_EQ(members_of(clusters), (std::vector<std::vector<uint64_t>>{{0, 2}, {1, 3}}));
  EXPECT_EQ(clusters[0].representative_face_index, 2u);
  EXPECT_EQ(clusters[1].cluster_id, 1u);
  EXPECT_FALSE(clusters[0].is_isolated);
  EXPECT_EQ(take_cluster_result(last_cluster_result()).error().text(), kNoClusterResult);
}

TEST_F(ClusteringBridge, PreparedResultsStreamTheClusteringTableAndKeepTheFullResult) {
  std::vector<bridge::ImageFaceResult> photos = {image_result("a.jpg", {{1, 0, 0}, {0, 1, 0}}),
                                                 image_result("b.jpg", {{0, 1, 0.01f}, {1, 0.02f, 0}})};
  photos[0].phash = std::vector<uint64_t>{1, 2, 3, 4};
  photos[1].phash = std::vector<uint64_t>{1, 2, 3, 5};
  LogCapture log;
  const auto [reply, items] = prepared(photos, 6);
  const std::vector<bridge::ClusterProgress> expected_items = {
      {"clustering", 0, 4, 0.85, "正在分片…"}, {"clustering", 0, 4, 0.86, "正在分片…"},
      {"clustering", 2, 4, 0.9, "正在分片…"},  {"clustering", 4, 4, 0.94, "正在分片…"},
      {"clustering", 4, 4, 0.98, "正在分片…"}, {"completed", 2, 2, 1.0, "完成：2 张照片，4 张脸，2 组"}};
  EXPECT_EQ(items, expected_items);

  bridge::ClusterResult summary;
  summary.success = true;
  summary.total_images = 2;
  summary.total_faces = 4;
  summary.stats.total_faces = 4;
  EXPECT_EQ(value_of<bridge::ClusterResult>(reply), summary);
  EXPECT_EQ(log.lines_containing("cluster_from_prepared | 2 张图，4 张脸，阈值 0.9").size(), 1u);

  const auto full = value_of<bridge::ClusterResult>(call(FunctionId::get_last_cluster_result));
  EXPECT_TRUE(full.success);
  EXPECT_EQ(full.total_images, 2u);
  EXPECT_EQ(full.total_faces, 4u);
  EXPECT_EQ(full.total_clusters, 2u);
  EXPECT_EQ(full.image_results, photos);
  EXPECT_EQ(members_of(full.clusters), (std::vector<std::vector<uint64_t>>{{0, 3}, {1, 2}}));
  for (const auto& cluster : full.clusters) EXPECT_TRUE(cluster.is_isolated);  // hashes 1 bit apart
  EXPECT_EQ(full.stats, (bridge::ClusterStats{4, 2, 2, 2, 2.0}));
  EXPECT_EQ(error_of(call(FunctionId::get_last_cluster_result)), "没有可用的聚类结果");
}

TEST_F(ClusteringBridge, PreparedResultsSplitTwoFacesOfOnePhoto) {
  const auto [reply, items] = prepared({image_result("a.jpg", {{1, 0}, {1, 0.01f}})}, 6);
  EXPECT_EQ(items.back().message, "完成：1 张照片，2 张脸，2 组");
  const auto full = value_of<bridge::ClusterResult>(call(FunctionId::get_last_cluster_result));
  EXPECT_EQ(members_of(full.clusters), (std::vector<std::vector<uint64_t>>{{0}, {1}}));
  EXPECT_EQ(full.total_clusters, 2u);
}

TEST_F(ClusteringBridge, PreparedResultsWithoutFacesStoreThePhotos) {
  const std::vector<bridge::ImageFaceResult> photos = {image_result("a.jpg", {}), image_result("b.jpg", {})};
  const auto [reply, items] = prepared(photos, 1);
  EXPECT_EQ(items, (std::vector<bridge::ClusterProgress>{{"completed", 2, 2, 1.0, "未检测到人脸"}}));
  EXPECT_EQ(value_of<bridge::ClusterResult>(reply).total_images, 2u);
  EXPECT_EQ(value_of<bridge::ClusterResult>(reply).total_faces, 0u);
  const auto full = value_of<bridge::ClusterResult>(call(FunctionId::get_last_cluster_result));
  EXPECT_TRUE(full.success);
  EXPECT_EQ(full.image_results, photos);
  EXPECT_TRUE(full.clusters.empty());
  EXPECT_EQ(full.stats, bridge::ClusterStats{});
}

TEST_F(ClusteringBridge, PreparedResultsWithMissingEmbeddingsFailAndKeepTheSlot) {
  store_cluster_result(last_cluster_result(), failed_cluster_result("earlier"));
  bridge::ImageFaceResult short_photo = image_result("a.jpg", {{1, 0}, {0, 1}});
  short_photo.embeddings.pop_back();
  const auto [reply, items] = prepared({short_photo}, 2);
  EXPECT_EQ(error_of(reply), "数据长度不一致: features=1, confidences=2, detections=2, face_index_to_image=2");
  EXPECT_EQ(items.size(), 2u);  // 0.85 and 0.86, nothing after the failure
  EXPECT_EQ(value_of<bridge::ClusterResult>(call(FunctionId::get_last_cluster_result)).error_message, "earlier");
}

TEST_F(ClusteringBridge, PoisonedSlotRefusesTheTakeButNotTheStore) {
  ClusterResultSlot& slot = last_cluster_result();
  try {
    auto guard = slot.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(slot.poisoned());
  LogCapture log;
  store_failed_cluster_result(slot, "after poison");
  EXPECT_EQ(log.lines_containing("互斥锁已中毒，继续恢复: LAST_CLUSTER_RESULT").size(), 1u);
  EXPECT_EQ(error_of(call(FunctionId::get_last_cluster_result)), "互斥锁已中毒: LAST_CLUSTER_RESULT");
  slot.clear_poison();
  EXPECT_EQ(value_of<bridge::ClusterResult>(call(FunctionId::get_last_cluster_result)).error_message, "after poison");
}

}  // namespace
}  // namespace engine::testing
