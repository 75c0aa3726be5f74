// The target-person job: its driver with stand-in per-photo steps and embedder (photos are names in a
// table; a face's "person" travels in its recognition input and comes back as a one-hot embedding, so a
// face reaches the target whose reference is that person's vector and nothing else), then one run through
// engine_dispatch with the generated contract models.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "face/recognition/face_recognition.h"
#include "face_cluster/batch_job/batch_job_test_support.h"
#include "face_cluster/batch_job/face_job_envelope.h"
#include "face_cluster/batch_job/target_person_batch.h"
#include "face_cluster/clustering/cluster_result_assembly.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "face_cluster/preprocess/face_preprocess.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/rgb8_image.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "runtime/face_task_registry.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

using bridge::ClusterProgress;
using bridge::ClusterResult;

constexpr double kTargetThreshold = 0.55;
// The kind is the first byte of a message; the encoded value or error follows it. A stream's close
// message is the single byte 2.
constexpr uint8_t kSuccessKind = 0;
constexpr uint8_t kErrorKind = 1;
const std::vector<std::string> kJobModels = {"face_detection", "face_recognition", "face_quality"};

// One face per listed person.
using PhotoTable = std::map<std::string, std::vector<float>>;

// Builds what preprocessing would send for one photo. The boxes are 16 wide and start at x = 20,
// 40, 60 and so on, so the faces of a photo never overlap.
PreparedImage prepared(const std::string& path, const std::vector<float>& persons) {
  PreparedImage image{path, {}, std::vector<uint64_t>{1, 2, 3, 4}, std::nullopt};
  float x = 0;
  for (float person : persons) {
    PreparedFace face;
    face.face.box = FaceBox{x += 20, 10, 16, 16};
    face.face.confidence = 0.9f;
    face.input.shape = {1, 3, 112, 112};
    face.input.values = {person};
    image.faces.push_back(std::move(face));
  }
  return image;
}

// The table is moved into the closure, so the steps stay usable after the caller's table is gone.
// A path missing from the table makes at() throw inside the step, which the job then sees as a
// failed preprocessing step. The model handed to make_embedder is ignored.
TargetPersonJobSteps stand_in_steps(PhotoTable photos) {
  TargetPersonJobSteps steps;
  steps.prepare_image = [photos = std::move(photos)](const FacePreprocessSettings& settings, const std::string& path) {
    settings.send(prepared(path, photos.at(path)));
  };
  steps.make_embedder = [](std::shared_ptr<SlotModel>) -> FaceEmbedder {
    return one_hot_embedding;
  };
  return steps;
}

std::vector<ClusterProgress> progress_items(int64_t port) {
  std::vector<ClusterProgress> items;
  for (const auto& message : RecordingPort::instance().received(port)) {
    // Only items carry a value to decode; the reader starts after the kind byte.
    if (message.bytes.at(0) != kSuccessKind) continue;  // the close message
    bridge::BridgeReader reader(std::span<const uint8_t>(message.bytes).subspan(1), bridge::Direction::engine_to_app);
    items.push_back(bridge::read<ClusterProgress>(reader));
  }
  return items;
}

// The target index (absent for the unclassified cluster), face count and flags of every cluster.
struct ClusterShape {
  std::optional<uint64_t> target;
  uint64_t faces;
  bool unclassified;
  bool operator==(const ClusterShape&) const = default;
};

// Reduces the clusters to what the cases compare and keeps their stored order, which the caller
// still needs to check that the unclassified one is last.
std::vector<ClusterShape> shapes(const ClusterResult& result) {
  std::vector<ClusterShape> out;
  for (const auto& cluster : result.clusters) {
    EXPECT_EQ(cluster.is_isolated, cluster.is_noise) << "only the unclassified cluster is isolated";
    out.push_back({cluster.target_person_index, cluster.face_count, cluster.is_noise});
  }
  return out;
}

// Sorted because the cases compare which photos were kept, not the order they were stored in.
std::vector<std::string> sorted_paths(const ClusterResult& result) {
  std::vector<std::string> paths;
  for (const auto& image : result.image_results) paths.push_back(image.image_path);
  std::ranges::sort(paths);
  return paths;
}

// What was in LAST_CLUSTER_RESULT before a run; tells an untouched slot from a fresh store.
ClusterResult earlier_result() {
  // The runs here have at most 3 photos, so a total of 99 can only come from this value.
  ClusterResult earlier;
  earlier.success = true;
  earlier.total_images = 99;
  return earlier;
}

// Runs the job body directly, without the bridge. The model registry, the last-result slot and the
// recording port are shared by the whole process, so SetUp fills them for each test and TearDown
// clears the models and the slot again; otherwise a test could pass on what an earlier one left.
class TargetPersonJob : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingPort::instance().install();
    for (const auto& id : kJobModels) register_stand_in(id);
    store_cluster_result(last_cluster_result(), earlier_result());
  }
  void TearDown() override {
    for (const auto& id : kJobModels) remove_loaded_model(id);
    (void)take_cluster_result(last_cluster_result());
  }

  static void register_stand_in(const std::string& id) {
    auto record = std::make_shared<SlotModel>();
    if (id == "face_detection") register_loaded_model(id, LoadedModel::of<ModelKind::face_detection>(record));
    if (id == "face_recognition") register_loaded_model(id, LoadedModel::of<ModelKind::face_recognition>(record));
    if (id == "face_quality") register_loaded_model(id, LoadedModel::of<ModelKind::face_quality>(record));
  }

  // Runs the job body over the table's photos (in path order); the stream is closed when this returns.
  FaceJobOutcome run(const PhotoTable& photos, std::vector<std::vector<float>> targets,
                     std::optional<TargetPersonJobSteps> steps = std::nullopt) {
    TargetPersonBatchOptions options;
    // The map iterates in key order, so the paths reach the job sorted whatever order a case lists
    // them in.
    for (const auto& [path, persons] : photos) options.image_paths.push_back(path);
    options.target_embeddings = std::move(targets);
    options.similarity_threshold = kTargetThreshold;
    port_ = RecordingPort::instance().new_port();
    return run_target_person_batch_job(std::move(options), ProgressSink(port_),
                                       steps.value_or(stand_in_steps(photos)));
  }

  std::vector<ClusterProgress> items() const { return progress_items(port_); }
  // True only when the close is the last message, so an item posted after the close makes the
  // check fail as well.
  bool stream_closed() const {
    const auto messages = RecordingPort::instance().received(port_);
    return !messages.empty() && messages.back().bytes == Bytes{2};
  }
  // Takes the result out of the slot instead of looking at it, so call it once per run and keep
  // the value.
  static std::optional<ClusterResult> stored() {
    auto taken = take_cluster_result(last_cluster_result());
    return taken ? std::optional(std::move(*taken)) : std::nullopt;
  }

  // The stream of the latest run, read by items() and stream_closed(). A test that calls the job
  // without run() has to set it itself.
  int64_t port_ = 0;
};

// Ends before detection: no item, the slot keeps what it held.
struct EarlyEndCase {
  const char* name;
  bool models_loaded;
  std::vector<std::vector<float>> targets;
  const char* error;
  friend void PrintTo(const EarlyEndCase& c, std::ostream* os) { *os << c.name; }
};

class TargetPersonEarlyEnd : public TargetPersonJob, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(TargetPersonEarlyEnd, RepliesAtOnceAndLeavesTheSlot) {
  if (!GetParam().models_loaded) {
    for (const auto& id : kJobModels) remove_loaded_model(id);
  }
  const auto reply = run({{"a.jpg", {0}}}, GetParam().targets);
  // An early end is a normal reply with success false, not an error; only its message tells the
  // reason.
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_FALSE(reply->success);
  EXPECT_EQ(reply->error_message, GetParam().error);
  EXPECT_EQ(reply->total_images, 0u);
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(stream_closed());
  EXPECT_EQ(stored(), earlier_result());
}

// The middle case lacks both targets and models and expects the message about targets, which fixes
// the order of the two checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetPersonEarlyEnd,
    ::testing::Values(EarlyEndCase{"no_targets", true, {}, "目标人物特征列表为空"},
                      EarlyEndCase{"no_targets_wins_over_no_models", false, {}, "目标人物特征列表为空"},
                      EarlyEndCase{"no_models", false, {one_hot(0)}, "基础模型未加载，请重启应用完成启动加载"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs that reach the end of detection: every item in order, the reply and the stored result.
struct RunCase {
  const char* name;
  PhotoTable photos;
  std::vector<std::vector<float>> targets;
  // Compared in order and in number, so an extra or missing item fails the case.
  std::vector<ClusterProgress> items = {};
  std::optional<std::string> error = {};         // the reply's and the stored failed result's text
  uint64_t faces = 0;                            // F of the reply and the stored result
  uint64_t target_clusters = 0;                  // K
  std::vector<std::string> kept_paths = {};      // stored image results, sorted
  std::vector<ClusterShape> clusters = {};       // stored, by target index, the unclassified one last
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

// Detection fills the first 0.85 of the bar: 1 of 2 photos gives 0.425. The text never shows a
// zero, so the opening item reads 1 / 2 while its current is 0, and a job without photos reads 1 /
// 1. The branch on n avoids dividing 0 by 0.
ClusterProgress detecting(uint64_t done, uint64_t n) {
  const double fraction = n == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(n) * 0.85;
  return {"detecting", done, n, fraction, fmt::format("正在处理 {} / {} 张", done == 0 ? 1 : done, std::max<uint64_t>(n, 1))};
}
ClusterProgress completed(uint64_t n, std::string message) { return {"completed", n, n, 1.0, std::move(message)}; }

class TargetPersonRun : public TargetPersonJob, public ::testing::WithParamInterface<RunCase> {};

// Checks one run from three sides: the posted items, the reply and the stored result. The stored
// result is taken once, before the branch on the expected error, because both outcomes leave
// something in the slot.
TEST_P(TargetPersonRun, PostsStoresAndReplies) {
  const RunCase& c = GetParam();
  const auto reply = run(c.photos, c.targets);
  const auto posted = items();
  ASSERT_EQ(posted.size(), c.items.size());
  for (size_t i = 0; i < posted.size(); ++i) {
    EXPECT_EQ(posted[i].stage, c.items[i].stage) << "item " << i;
    EXPECT_EQ(posted[i].current, c.items[i].current) << "item " << i;
    EXPECT_EQ(posted[i].total, c.items[i].total) << "item " << i;
    // The fractions are computed, for instance 1 / 3 × 0.85, so they are compared with a tolerance
    // for rounding.
    EXPECT_DOUBLE_EQ(posted[i].progress, c.items[i].progress) << "item " << i;
    EXPECT_EQ(posted[i].message, c.items[i].message) << "item " << i;
  }
  EXPECT_TRUE(stream_closed());
  const auto kept = stored();
  ASSERT_TRUE(kept);
  if (c.error) {
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().text(), *c.error);
    // A failure during clustering replaces the earlier result with a failed one carrying the same
    // text as the reply. The checks below hold only for successful runs, hence the return.
    EXPECT_EQ(*kept, failed_cluster_result(*c.error));
    return;
  }
  ASSERT_TRUE(reply) << reply.error().text();
  const uint64_t n = c.photos.size();
  EXPECT_EQ(*reply, summary_cluster_result(n, c.faces)) << "the reply never carries lists or a cluster count";
  EXPECT_TRUE(kept->success);
  EXPECT_FALSE(kept->error_message);
  EXPECT_EQ(kept->total_images, n);
  EXPECT_EQ(kept->total_faces, c.faces);
  // Counts target clusters only: in no_target_matches it is 0 although one unclassified cluster is
  // stored.
  EXPECT_EQ(kept->total_clusters, c.target_clusters);
  EXPECT_EQ(sorted_paths(*kept), c.kept_paths);
  // Target clusters come in no fixed order; the unclassified one is always last.
  auto clusters = shapes(*kept);
  // A missing target index sorts as the largest number, which puts the unclassified cluster behind
  // the targets.
  std::ranges::sort(clusters, {}, [](const ClusterShape& s) { return s.target.value_or(UINT64_MAX); });
  EXPECT_EQ(clusters, c.clusters);
  if (!kept->clusters.empty()) {
    // The sorted list ends with the unclassified cluster if there is one, so this compares the
    // stored order with it: the stored last cluster must be noise exactly when such a cluster
    // exists.
    EXPECT_EQ(kept->clusters.back().is_noise, clusters.back().unclassified);
  }
  EXPECT_EQ(kept->stats, compute_cluster_stats(kept->clusters)) << "over all clusters, unclassified included";
  // A cluster's id is its position in the stored list, the unclassified one included.
  for (size_t i = 0; i < kept->clusters.size(); ++i) EXPECT_EQ(kept->clusters[i].cluster_id, i);
  uint64_t faces_in_clusters = 0;
  for (const auto& cluster : kept->clusters) faces_in_clusters += cluster.face_count;
  // The cluster sizes must add up to the face total, so faces that match no target still have to
  // be counted in the unclassified cluster.
  EXPECT_EQ(faces_in_clusters, c.faces);
}

// The clustering total is faces plus targets: 3 faces and 2 targets give 5. Without a face the job
// goes straight to its completed item and keeps all photos; with faces it keeps only photos that
// have one. In only_photos_with_faces_are_kept the references are swapped, so target 0 is person 1
// with one face in c, and target 1 is person 0 with two faces, in a and c. In the last case the
// second target is usable, yet the empty first one fails the whole job.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetPersonRun,
    ::testing::Values(
        RunCase{.name = "no_photos",
                .photos = {},
                .targets = {one_hot(0)},
                .items = {detecting(0, 0), completed(0, "未检测到人脸")}},
        RunCase{.name = "no_face_keeps_every_photo",
                .photos = {{"a.jpg", {}}, {"b.jpg", {}}},
                .targets = {one_hot(0)},
                .items = {detecting(0, 2), detecting(1, 2), detecting(2, 2), completed(2, "未检测到人脸")},
                .kept_paths = {"a.jpg", "b.jpg"}},
        RunCase{.name = "one_target_one_matching_face",
                .photos = {{"a.jpg", {0}}},
                .targets = {one_hot(0)},
                .items = {detecting(0, 1), detecting(1, 1), clustering(0, 2, 0.85), clustering(2, 2, 0.98),
                          completed(1, "处理完成：1 张图片，1 个人脸，1 个包含目标人物的聚类")},
                .faces = 1,
                .target_clusters = 1,
                .kept_paths = {"a.jpg"},
                .clusters = {{0, 1, false}}},
        RunCase{.name = "no_target_matches",
                .photos = {{"a.jpg", {1}}, {"b.jpg", {2}}},
                .targets = {one_hot(0)},
                .items = {detecting(0, 2), detecting(1, 2), detecting(2, 2), clustering(0, 3, 0.85),
                          clustering(3, 3, 0.98), completed(2, "处理完成：2 张图片，2 个人脸，0 个包含目标人物的聚类")},
                .faces = 2,
                .kept_paths = {"a.jpg", "b.jpg"},
                .clusters = {{std::nullopt, 2, true}}},
        RunCase{.name = "only_photos_with_faces_are_kept",
                .photos = {{"a.jpg", {0}}, {"b.jpg", {}}, {"c.jpg", {0, 1}}},
                .targets = {one_hot(1), one_hot(0)},
                .items = {detecting(0, 3), detecting(1, 3), detecting(2, 3), detecting(3, 3),
                          clustering(0, 5, 0.85), clustering(5, 5, 0.98),
                          completed(3, "处理完成：3 张图片，3 个人脸，2 个包含目标人物的聚类")},
                .faces = 3,
                .target_clusters = 2,
                .kept_paths = {"a.jpg", "c.jpg"},
                .clusters = {{0, 1, false}, {1, 2, false}}},
        RunCase{.name = "empty_first_target_fails_after_clustering_starts",
                .photos = {{"a.jpg", {0}}},
                .targets = {{}, one_hot(0)},
                .items = {detecting(0, 1), detecting(1, 1), clustering(0, 3, 0.85)},
                .error = "特征向量为空"}),
    [](const auto& info) { return std::string(info.param.name); });

// No task is registered here: the cancel marks running face jobs, so it reaches this run only
// because the job registers itself. The first photo still counts as done, which is why
// detecting(1, 3) is posted before the cancelled item. Unlike a failure, a cancel is a normal
// reply, and the same value is stored.
TEST_F(TargetPersonJob, ACancelDuringDetectionEndsCancelledOnceBothThreadsEnded) {
  TargetPersonJobSteps steps = stand_in_steps({{"a.jpg", {0}}, {"b.jpg", {0}}, {"c.jpg", {0}}});
  // The mark arrives while the first photo received is embedded: that photo is finished, the next one not.
  steps.make_embedder = [](std::shared_ptr<SlotModel>) -> FaceEmbedder {
    return [calls = 0](const ModelInputTensor&) mutable -> std::expected<std::vector<float>, EngineError> {
      // The counter lives in the closure, so the mark is set on the first call only.
      if (calls++ == 0) cancel_face_jobs_without_waiting();
      return one_hot(0);
    };
  };
  const auto reply = run({{"a.jpg", {0}}, {"b.jpg", {0}}, {"c.jpg", {0}}}, {one_hot(0)}, steps);
  ASSERT_TRUE(reply) << reply.error().text();
  ClusterResult cancelled = failed_cluster_result("已取消");
  // The cancelled result still tells how many photos were asked for, which failed_cluster_result
  // does not fill in.
  cancelled.total_images = 3;
  EXPECT_EQ(*reply, cancelled);
  EXPECT_EQ(stored(), cancelled);
  const auto posted = items();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[1], detecting(1, 3));
  // The closing item falls back to 0 done and 0.0 progress instead of keeping the last detection
  // figures.
  EXPECT_EQ(posted[2], (ClusterProgress{"cancelled", 0, 3, 0.0, "已取消"}));
  EXPECT_TRUE(stream_closed());
}

// Forwards to the recorder and, once `after` items reached the watched port, runs the hold action on the
// posting thread: a deterministic point inside the driver's run.
class HoldPoint {
 public:
  // The engine takes a plain function for posting, which cannot carry state, so the state sits in
  // one shared object that the static post() finds.
  static HoldPoint& instance() {
    static HoldPoint hold;
    return hold;
  }
  static bool post(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release) {
    // Recording comes first, so the item that triggers the action is already in the recorder when
    // the action runs.
    const bool delivered = RecordingPort::post(port, bytes, len, release);
    instance().on_posted(port);
    return delivered;
  }
  // Arm after the recorder is installed, since this puts post() in the recorder's place; the test
  // installs the recorder again when the run is over. The port must exist before the run starts,
  // otherwise its first items could not be counted.
  void arm(int64_t port, size_t after, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    port_ = port;
    remaining_ = after;
    action_ = std::move(action);
    engine_store_post_function(&HoldPoint::post);
  }

 private:
  void on_posted(int64_t port) {
    std::function<void()> action;
    {
      std::lock_guard lock(mutex_);
      // Messages to other ports are not counted. With after = 3 the count goes 2, 1, 0 and the
      // third item passes on to the action. The test for 0 before the decrement keeps the unsigned
      // count from wrapping and lets the action run only once.
      if (port != port_ || remaining_ == 0 || --remaining_ != 0) return;
      action = std::move(action_);
    }
    // Runs after the lock is released: an action that posts to a port comes back into on_posted,
    // and would block on the mutex if it were still held.
    action();
  }
  std::mutex mutex_;
  int64_t port_ = 0;
  size_t remaining_ = 0;
  std::function<void()> action_;
};

// Calls the job directly instead of through run(), because the hold point needs the port number
// before the job starts.
TEST_F(TargetPersonJob, ACancelDuringTheMixedClusteringHasNoEffect) {
  TargetPersonBatchOptions options;
  options.image_paths = {"a.jpg"};
  options.target_embeddings = {one_hot(0)};
  options.similarity_threshold = kTargetThreshold;
  port_ = RecordingPort::instance().new_port();
  // Item 3 is the first "clustering" item: the driver has looked at the mark already.
  bool cancelled_there = false;
  HoldPoint::instance().arm(port_, 3, [&] {
    cancel_face_jobs_without_waiting();
    cancelled_there = true;
  });
  const auto reply = run_target_person_batch_job(std::move(options), ProgressSink(port_),
                                                 stand_in_steps({{"a.jpg", {0}}}));
  RecordingPort::instance().install();
  // Shows that the hold point was reached; without it the test would also pass if no cancel had
  // ever been sent.
  EXPECT_TRUE(cancelled_there);
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(*reply, summary_cluster_result(1, 1));
  const auto posted = items();
  // The full set for one photo: two detecting, two clustering and the completed item, the same as
  // in a run without a cancel.
  ASSERT_EQ(posted.size(), 5u);
  EXPECT_EQ(posted.back().stage, "completed");
  const auto kept = stored();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->total_clusters, 1u);
}

// A thread or the driver itself ends by an escaped failure: the reply is the error and the slot holds it.
struct FailureCase {
  const char* name;
  // Gets working steps and replaces one of them, so the failure has a single source.
  std::function<void(TargetPersonJobSteps&)> break_steps;
  const char* error;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class TargetPersonFailure : public TargetPersonJob, public ::testing::WithParamInterface<FailureCase> {};

// Two photos are queued so that a side that fails leaves work behind for the other. The job must
// still end, close the stream and return the error, and no clustering, completed or cancelled item
// may appear.
TEST_P(TargetPersonFailure, StoresTheFailedResultAfterTheStreamClosed) {
  const PhotoTable photos = {{"a.jpg", {0}}, {"b.jpg", {0}}};
  TargetPersonJobSteps steps = stand_in_steps(photos);
  GetParam().break_steps(steps);
  const auto reply = run(photos, {one_hot(0)}, steps);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().text(), GetParam().error);
  EXPECT_EQ(stored(), failed_cluster_result(GetParam().error));
  EXPECT_TRUE(stream_closed());
  for (const auto& item : items()) EXPECT_EQ(item.stage, "detecting");
}

// The two thread failures give a fixed text and drop the exception's own words, while a failure in
// the driver appends them, as in "no embedder". The last two cases differ in when the throw
// happens: calling the embedder fails in the inference thread, making it fails in the driver.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetPersonFailure,
    ::testing::Values(
        FailureCase{"producer",
                    [](TargetPersonJobSteps& steps) {
                      steps.prepare_image = [](const FacePreprocessSettings&, const std::string&) {
                        throw std::runtime_error("decoder broke");
                      };
                    },
                    "目标人物聚类预处理线程异常退出"},
        FailureCase{"consumer",
                    [](TargetPersonJobSteps& steps) {
                      steps.make_embedder = [](std::shared_ptr<SlotModel>) -> FaceEmbedder {
                        return [](const ModelInputTensor&) -> std::expected<std::vector<float>, EngineError> {
                          throw std::runtime_error("embedder broke");
                        };
                      };
                    },
                    "目标人物聚类推理线程异常退出"},
        FailureCase{"driver",
                    [](TargetPersonJobSteps& steps) {
                      steps.make_embedder = [](std::shared_ptr<SlotModel>) -> FaceEmbedder {
                        throw std::runtime_error("no embedder");
                      };
                    },
                    "分片处理异常: no embedder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole road from the app's bytes: generated detector, quality and recognition models, one JPEG with
// one red spot (the detector's face), its own embedding as the one target.
class TargetPersonBridge : public ::testing::Test {
 protected:
  // The models are removed before loading so that nothing registered by another test is used. The
  // slot is emptied too, so the result read at the end can only come from this test's job.
  void SetUp() override {
    RecordingPort::instance().install();
    (void)take_cluster_result(last_cluster_result());
    for (const auto& id : kJobModels) remove_loaded_model(id);
    load("face_detection", vexilo::test_path("VEXILO_TARGET_PERSON_DETECTOR_DIR"), "face_detection.onnx");
    load("face_recognition", vexilo::test_path("VEXILO_TARGET_PERSON_MODELS_DIR"), "face_recognition.onnx");
    load("face_quality", vexilo::test_path("VEXILO_TARGET_PERSON_MODELS_DIR"), "face_quality_score.onnx");
    folder_ = std::filesystem::temp_directory_path() /
              fmt::format("target_person_bridge_{}", ::testing::UnitTest::GetInstance()->random_seed());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    for (const auto& id : kJobModels) remove_loaded_model(id);
    (void)take_cluster_result(last_cluster_result());
    std::filesystem::remove_all(folder_);
  }

  static void load(const std::string& id, const std::string& folder, const std::string& file) {
    // A failed assertion here returns from load() only; SetUp goes on, and the test body then
    // meets the missing model.
    const auto loaded = load_model_api(id, folder + "/" + file, file);
    ASSERT_TRUE(loaded) << loaded.error().text();
  }

  // 640 × 480 black with one 8 × 8 red spot; JPEG 4:4:4 at quality 100 keeps the spot's colour.
  std::string write_photo() const {
    Rgb8Image image{640, 480, std::vector<uint8_t>(size_t{640} * 480 * 3, 0)};
    for (uint32_t y = 160; y < 168; ++y) {
      // Pixels are stored row by row with three bytes each, red first. The spot's first byte is
      // (160 × 640 + 80) × 3 = 307440; green and blue stay 0.
      for (uint32_t x = 80; x < 88; ++x) image.pixels[(size_t{y} * 640 + x) * 3] = 255;
    }
    const auto bytes = encode_jpeg_turbo(image, 0, 100.0f).value();
    const std::string path = (folder_ / "one_face.jpg").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder_;
};

// Sends encoded arguments through engine_dispatch and waits for the one reply on a port of its
// own. Waiting matters because the answer may be posted after the dispatch call has returned.
Bytes call_target_bridge(bridge::FunctionId id, const std::vector<uint8_t>& arguments) {
  const int64_t port = RecordingPort::instance().new_port();
  const CallBuffer buffer = call_buffer(arguments);
  engine_dispatch(bridge::to_int(id), port, buffer.data, buffer.alloc_len, buffer.data_len);
  return RecordingPort::instance().wait_for(port, 1).at(0).bytes;
}

// Decodes a success reply as T. Another kind throws with the reply's text, so the test fails with
// the engine's message instead of a decoding error.
template <class T>
T target_reply_value(const Bytes& reply) {
  if (reply.at(0) != kSuccessKind) throw std::runtime_error("not a success reply: " + text_of(reply));
  bridge::BridgeReader reader(std::span<const uint8_t>(reply).subspan(1), bridge::Direction::engine_to_app);
  return bridge::read<T>(reader);
}

// First runs preprocessing and recognition by hand to get the reference, then sends the same photo
// through the bridge, and finally reads the stored result. Photo and models are the same both
// times, so the job must find the same embedding and match it.
TEST_F(TargetPersonBridge, OneTargetMatchesTheOneFaceOfTheOnePhoto) {
  const std::string path = write_photo();
  // The face's own embedding, as the app would have taken it from a reference photo of this person.
  std::vector<PreparedImage> sent;
  FacePreprocessSettings settings;
  settings.face_detector = get_loaded_model_as<ModelKind::face_detection>("face_detection");
  settings.face_quality = get_loaded_model_as<ModelKind::face_quality>("face_quality");
  settings.face_quality_threshold = 0.0f;
  // Collects the prepared photo locally; in the job, this callback is what hands photos on to the
  // embedding side.
  settings.send = [&](PreparedImage&& image) { sent.push_back(std::move(image)); };
  preprocess_image_for_target_persons(settings, path);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].faces.size(), 1u) << "the red spot is one face";
  const auto reference =
      run_face_recognition(*get_loaded_model_as<ModelKind::face_recognition>("face_recognition"), sent[0].faces[0].input);
  ASSERT_TRUE(reference) << reference.error().text();

  const int64_t stream = RecordingPort::instance().new_port();
  // The arguments are encoded by position and type, so their order and exact types, the empty
  // optionals included, must fit what the called function reads.
  const Bytes reply = call_target_bridge(bridge::FunctionId::batch_process_with_target_persons_progress,
                           encode_arguments(std::vector<std::string>{path}, std::vector<std::vector<float>>{*reference}, kTargetThreshold, false,
                                            bridge::StreamPort{stream}, std::optional<bool>{}, std::optional<float>{},
                                            std::optional<bool>{}, std::optional<float>{0.0f}));
  EXPECT_EQ(target_reply_value<ClusterResult>(reply), summary_cluster_result(1, 1));
  // Five items and the close make six messages. They are waited for separately because the stream
  // has its own port, apart from the reply.
  const auto messages = RecordingPort::instance().wait_for(stream, 6);
  EXPECT_EQ(messages.back().bytes, Bytes{2}) << "the stream closed after five items";
  const std::vector<ClusterProgress> expected = {
      detecting(0, 1), detecting(1, 1), clustering(0, 2, 0.85), clustering(2, 2, 0.98),
      completed(1, "处理完成：1 张图片，1 个人脸，1 个包含目标人物的聚类")};
  EXPECT_EQ(progress_items(stream), expected);

  // The reply above is only a summary; the clusters, faces and embeddings have to be fetched from
  // the slot with a second call.
  const auto full = target_reply_value<ClusterResult>(
      call_target_bridge(bridge::FunctionId::get_last_cluster_result, encode_arguments()));
  EXPECT_EQ(full.total_clusters, 1u);
  ASSERT_EQ(full.clusters.size(), 1u);
  EXPECT_EQ(full.clusters[0].target_person_index, 0u);
  EXPECT_EQ(full.clusters[0].face_indices, std::vector<uint64_t>{0});
  EXPECT_EQ(full.stats, (bridge::ClusterStats{1, 1, 1, 1, 1.0}));
  ASSERT_EQ(full.image_results.size(), 1u);
  EXPECT_EQ(full.image_results[0].image_path, path);
  // Exact equality is expected: the embedding stored by the job has the same floats as the one
  // computed by hand above.
  EXPECT_EQ(full.image_results[0].embeddings, std::vector<std::vector<float>>{*reference});
  // The first fetch emptied the slot, so a second one gets an error reply and not the same result
  // again.
  const Bytes again = call_target_bridge(bridge::FunctionId::get_last_cluster_result, encode_arguments());
  EXPECT_EQ(again.at(0), kErrorKind);
  EXPECT_EQ(text_of(again), "没有可用的聚类结果");
}

}  // namespace
}  // namespace engine::testing
