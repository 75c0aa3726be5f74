// The batch job's driver with stand-in per-photo steps and embedder: which ClusterResult it replies with
// and which it stores, the progress items it posts, its failure paths and its cancellation. Photos are
// names in a table; a face's "person" travels in its recognition input and comes back as a one-hot
// embedding, so faces of one person cluster together and nothing else does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/codec.h"
#include "bridge/records/cluster.h"
#include "bridge/reply_kind.h"
#include "face_cluster/batch_job/batch_detection_stage.h"
#include "face_cluster/batch_job/batch_job_test_support.h"
#include "face_cluster/batch_job/batch_result_forms.h"
#include "face_cluster/batch_job/batch_thread_sizing.h"
#include "face_cluster/batch_job/face_cluster_batch.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "face_cluster/preprocess/detection_progress.h"
#include "models/registry/loaded_models.h"
#include "runtime/face_task_registry.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

using bridge::ClusterProgress;
using bridge::ClusterResult;
using bridge::ClusterStats;

// One-hot embeddings have similarity 1 for the same person and 0 for different ones, so a
// threshold halfway leaves no borderline pairs.
constexpr double kThreshold = 0.5;
const std::vector<std::string> kDriverModels = {"face_detection", "face_recognition", "face_quality"};

// What the stand-in step makes of a photo: one face per listed person, or a photo that cannot be read.
struct StandInPhoto {
  // Floats, because a person's number travels as a value of the recognition tensor.
  std::vector<float> persons;
  bool unreadable = false;
};
using StandInPhotoTable = std::map<std::string, StandInPhoto>;

PreparedImage prepared(const std::string& path, const StandInPhoto& photo) {
  PreparedImage image{path, {}, std::nullopt, std::nullopt};
  if (photo.unreadable) {
    image.error = "加载图片失败: stand-in";
    // Returns before the hash and the faces are filled in, so an unreadable photo carries its
    // error and nothing else, even if the table lists persons for it.
    return image;
  }
  image.phash = std::vector<uint64_t>{1, 2, 3, 4};
  float x = 0;
  for (float person : photo.persons) {
    PreparedFace face;
    // x moves on by 20 before each box and the boxes are 16 wide, so the faces of one photo sit at
    // 20, 40 and so on without overlapping.
    face.face.box = FaceBox{x += 20, 10, 16, 16};
    face.face.confidence = 0.9f;
    face.input.shape = {1, 3, 112, 112};
    face.input.values = {person};
    image.faces.push_back(std::move(face));
  }
  return image;
}

// The per-photo step's contract as the driver sees it: nothing once cancelled, else one record and the
// photo's 1000 detection units.
void stand_in_step(const StandInPhotoTable& photos, const FacePreprocessSettings& settings,
                   const ClusteringPreprocessLinks& links, const std::string& path) {
  if (is_task_cancelled(settings.task_id)) return;
  // A path missing from the table makes at() throw, which the driver would see as a failing photo
  // step.
  settings.send(prepared(path, photos.at(path)));
  // The addition is atomic because the pool's threads share this counter. It comes before the
  // report, so the report already includes this photo.
  links.progress->detection_units.fetch_add(kProgressUnitsPerImage);
  report_detection_progress(*links.progress);
}

// The shape of a ClusterResult that the driver decides; lists by their lengths.
struct ResultForm {
  bool success = true;
  std::optional<std::string> error;
  uint64_t total_images = 0;
  uint64_t total_faces = 0;
  uint64_t total_clusters = 0;
  size_t image_results = 0;
  size_t clusters = 0;
  ClusterStats stats;
  // Compares the average cluster size as an exact double, so an expected value has to be written
  // as the same division, such as 5.0 / 3.0.
  bool operator==(const ResultForm&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print both forms when a
// comparison fails.
void PrintTo(const ResultForm& f, std::ostream* os) {
  *os << "{success " << f.success << ", error " << f.error.value_or("-") << ", images " << f.total_images
      << ", faces " << f.total_faces << ", clusters " << f.total_clusters << ", lists " << f.image_results << "/"
      << f.clusters << ", stats " << f.stats.total_faces << "/" << f.stats.total_clusters << "/"
      << f.stats.max_cluster_size << "/" << f.stats.min_cluster_size << "/" << f.stats.avg_cluster_size << "}";
}

ResultForm form_of(const ClusterResult& r) {
  return {r.success,          r.error_message,        r.total_images, r.total_faces,
          r.total_clusters,   r.image_results.size(), r.clusters.size(), r.stats};
}

// The photo count defaults to 0 because failures report none; a cancelled job does report its
// photos, so cancelled_form passes n on. Lists and statistics stay empty in both.
ResultForm failed_form(std::string error, uint64_t n = 0) {
  ResultForm form;
  form.success = false;
  form.error = std::move(error);
  form.total_images = n;
  return form;
}
ResultForm cancelled_form(uint64_t n) { return failed_form("已取消", n); }
// The form of a reply: it has the photo and face totals, but the cluster total stays 0 and both
// lists stay empty even when the stored result has them.
ResultForm summary_form(uint64_t n, uint64_t faces) {
  ResultForm form;
  form.total_images = n;
  form.total_faces = faces;
  form.stats.total_faces = faces;
  return form;
}
// A stored success: every photo's result, `clusters` clusters.
ResultForm stored_form(uint64_t n, uint64_t faces, uint64_t clusters, ClusterStats stats) {
  // n appears twice because each photo gets a result in the list, including those without a face
  // and those that could not be read.
  ResultForm form{true, std::nullopt, n, faces, clusters, n, clusters, stats};
  return form;
}

struct DriverRun {
  std::expected<ClusterResult, EngineError> reply;
  std::vector<ClusterProgress> items;
  bool stream_closed_last = false;
};

class BatchDriverTest : public ::testing::Test {
 protected:
  // The model registry and the result slot outlive a single test, so a result left by an earlier
  // test is taken out here, and TearDown clears both again.
  void SetUp() override {
    RecordingPort::instance().install();
    for (const std::string& id : kDriverModels) register_stand_in_model(id);
    (void)take_cluster_result(last_cluster_result());
  }
  void TearDown() override {
    for (const std::string& id : kDriverModels) remove_loaded_model(id);
    (void)take_cluster_result(last_cluster_result());
  }

  // The stand-in steps never run a session, so an empty record of the right kind will do.
  static void register_stand_in_model(const std::string& id) {
    // The record is registered under the kind that matches the id, since the driver turns down a
    // model of another kind. An id outside kDriverModels registers nothing.
    auto record = std::make_shared<SlotModel>();
    if (id == "face_detection") register_loaded_model(id, LoadedModel::of<ModelKind::face_detection>(record));
    if (id == "face_recognition") register_loaded_model(id, LoadedModel::of<ModelKind::face_recognition>(record));
    if (id == "face_quality") register_loaded_model(id, LoadedModel::of<ModelKind::face_quality>(record));
  }

  BatchJobSteps steps_for(const StandInPhotoTable& photos, FaceEmbedder embed = one_hot_embedding) {
    BatchJobSteps steps;
    // The table is captured by reference, so it must outlive the run; the tests keep it as a local
    // variable.
    steps.prepare_image = [&photos](const FacePreprocessSettings& settings, const ClusteringPreprocessLinks& links,
                                    const std::string& path) { stand_in_step(photos, settings, links, path); };
    // Ignores the model it is given and hands out a copy of the embedder, so whatever that
    // embedder captured by reference must also outlive the run.
    steps.make_embedder = [embed = std::move(embed)](std::shared_ptr<SlotModel>) { return embed; };
    return steps;
  }

  static FaceClusterBatchOptions options_for(std::vector<std::string> paths, bool skip_clustering = false) {
    FaceClusterBatchOptions options;
    options.image_paths = std::move(paths);
    options.similarity_threshold = kThreshold;
    // Set only when asked for; otherwise the option keeps its default, and the clustering cases
    // also cover a caller that leaves it out.
    if (skip_clustering) options.skip_clustering = true;
    return options;
  }

  // Runs the driver (or, with `as_job_body`, the job body around it) on a fresh stream and reads the stream
  // back once the call has returned.
  DriverRun run(FaceClusterBatchOptions options, const BatchJobSteps& steps, bool as_job_body = false) {
    // A new port for each run keeps the messages of earlier runs out of this one.
    const int64_t port = RecordingPort::instance().new_port();
    DriverRun outcome{as_job_body ? run_face_cluster_batch_job(std::move(options), ProgressSink(port), steps)
                                  : run_face_cluster_batch(std::move(options), ProgressSink(port), steps),
                      {},
                      false};
    const auto messages = RecordingPort::instance().received(port);
    for (size_t i = 0; i < messages.size(); ++i) {
      const auto& bytes = messages[i].bytes;
      if (bytes == Bytes{static_cast<uint8_t>(bridge::ReplyKind::close_stream)}) {
        // True only when the close is the final message, so an item posted after the close leaves
        // it false, as does a stream that is not closed.
        outcome.stream_closed_last = i + 1 == messages.size();
        continue;
      }
      EXPECT_EQ(bytes.at(0), static_cast<uint8_t>(bridge::ReplyKind::success));
      // The first byte is the reply kind checked above, so the record itself starts at the second.
      bridge::BridgeReader reader(std::span<const uint8_t>(bytes).subspan(1), bridge::Direction::engine_to_app);
      outcome.items.push_back(bridge::read<ClusterProgress>(reader));
    }
    return outcome;
  }
};

// The items after the detection stage; the detecting ones are checked for their range and dropped.
std::vector<ClusterProgress> closing_items(const std::vector<ClusterProgress>& items) {
  std::vector<ClusterProgress> closing;
  // Starts at 1 because the first item announces the start and the tests compare it on their own.
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].stage == "detecting") {
      EXPECT_TRUE(closing.empty()) << "a detecting item after the detection stage";
      EXPECT_GE(items[i].progress, 0.0);
      // 0.85 is where the clustering items begin, so a detecting item above it would make the
      // progress run backwards.
      EXPECT_LE(items[i].progress, 0.85);
      continue;
    }
    closing.push_back(items[i]);
  }
  return closing;
}

constexpr bool kCluster = false;
constexpr bool kSkipClustering = true;
constexpr std::optional<size_t> kNoCancel;

struct DriverRunCase {
  const char* name;
  std::vector<std::string> paths;
  bool skip_clustering;
  // Counts from 1 over the faces of the whole job: 1 is the first face and 5 the last of the five
  // in a, b, c and d.
  std::optional<size_t> cancel_at_face;  // the embedder marks the job cancelled while embedding this face
  ResultForm reply;
  ResultForm stored;
  std::vector<ClusterProgress> closing;
};

TEST_F(BatchDriverTest, ResultFormsAndProgressItemsOfEveryEnding) {
  // Persons: a 0, b 0 and 1, c 1, d 2, e 3 (alone); "blank" has no face, "broken" cannot be read.
  const StandInPhotoTable photos = {{"a", {{0}}},       {"b", {{0, 1}}}, {"c", {{1}}},
                                    {"d", {{2}}},       {"e", {{3}}},    {"blank", {{}}},
                                    {"broken", {{}, true}}};
  // Photos a to d hold persons 0, 0 and 1, 1, and 2: five faces in three groups of 2, 2 and 1. The
  // stored statistics {5, 3, 2, 1, 5 / 3} follow from this as faces, clusters, largest, smallest
  // and average.
  const ClusterProgress done_4_5_3{"completed", 4, 4, 1.0, "完成：4 张照片，5 张脸，3 组"};
  // In the clustering items the first number is the faces done. The middle item counts half of
  // them rounded down, so 5 faces give 2 and a single face gives 0.
  const std::vector<DriverRunCase> cases = {
      {"clustered: the summary hides the clusters the stored result has", {"a", "b", "c", "d"}, kCluster, kNoCancel,
       summary_form(4, 5), stored_form(4, 5, 3, {5, 3, 2, 1, 5.0 / 3.0}),
       {clustering(0, 5, 0.85), clustering(0, 5, 0.86), clustering(2, 5, 0.9), clustering(5, 5, 0.94),
        clustering(5, 5, 0.98), done_4_5_3}},
      {"clustered with photos that add no face", {"blank", "e", "broken"}, kCluster, kNoCancel, summary_form(3, 1),
       stored_form(3, 1, 1, {1, 1, 1, 1, 1.0}),
       {clustering(0, 1, 0.85), clustering(0, 1, 0.86), clustering(0, 1, 0.9), clustering(1, 1, 0.94),
        clustering(1, 1, 0.98), {"completed", 3, 3, 1.0, "完成：3 张照片，1 张脸，1 组"}}},
      {"no faces", {"blank", "broken"}, kCluster, kNoCancel, summary_form(2, 0), stored_form(2, 0, 0, {}),
       {{"completed", 2, 2, 1.0, "未检测到人脸"}}},
      {"empty path list", {}, kCluster, kNoCancel, summary_form(0, 0), stored_form(0, 0, 0, {}),
       {{"completed", 0, 0, 1.0, "未检测到人脸"}}},
      {"detection only", {"a", "b", "blank"}, kSkipClustering, kNoCancel, summary_form(3, 3),
       stored_form(3, 3, 0, {3, 0, 0, 0, 0.0}), {{"completed", 3, 3, 1.0, "完成：3 张照片，3 张脸"}}},
      {"detection only without faces ends as no faces", {"blank"}, kSkipClustering, kNoCancel, summary_form(1, 0),
       stored_form(1, 0, 0, {}), {{"completed", 1, 1, 1.0, "未检测到人脸"}}},
      {"cancelled while the first face is embedded", {"a", "b", "c", "d"}, kCluster, 1, cancelled_form(4),
       cancelled_form(4), {{"cancelled", 0, 4, 0.0, "已取消"}}},
      {"cancelled while the last face is embedded: the detection results are dropped", {"a", "b", "c", "d"},
       kCluster, 5, cancelled_form(4), cancelled_form(4), {{"cancelled", 0, 4, 0.0, "已取消"}}},
  };
  for (const DriverRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    size_t faces_embedded = 0;
    auto embed = [&](const ModelInputTensor& input) {
      // The count moves only in cases that name a face to cancel at, since && stops at an empty
      // optional.
      if (c.cancel_at_face && ++faces_embedded == *c.cancel_at_face) {
        // The embedder runs inside the job, so a cancel that waited for the job to end would be
        // waiting for itself. A result above 0 shows that the job was registered while it ran.
        EXPECT_GT(cancel_face_jobs_without_waiting(), 0u) << "the job is running";
      }
      // Still answers with a valid embedding, so the driver has to notice the cancellation by
      // itself. At face 5 no later face is left to notice it on, so a check after the embedding
      // stage is needed too.
      return one_hot_embedding(input);
    };
    const DriverRun outcome = run(options_for(c.paths, c.skip_clustering), steps_for(photos, embed));
    ASSERT_TRUE(outcome.reply) << outcome.reply.error().text();
    EXPECT_EQ(form_of(*outcome.reply), c.reply);
    const auto stored = take_cluster_result(last_cluster_result());
    ASSERT_TRUE(stored) << stored.error().text();
    EXPECT_EQ(form_of(*stored), c.stored);

    const uint64_t n = c.paths.size();
    ASSERT_FALSE(outcome.items.empty());
    // The message counts from photo 1, so an empty list reads 1 / 1 while the item's own total
    // stays 0.
    EXPECT_EQ(outcome.items.front(),
              (ClusterProgress{"detecting", 0, n, 0.0, "正在处理 1 / " + std::to_string(std::max<uint64_t>(n, 1)) + " 张"}));
    EXPECT_EQ(closing_items(outcome.items), c.closing);
    EXPECT_TRUE(outcome.stream_closed_last) << "the stream ends after the last item";
    EXPECT_EQ(cancel_face_jobs_without_waiting(), 0u) << "the task was unregistered";
  }
}

// Faces are numbered over all photos in the consumer's order, so the clusters name the right faces.
TEST_F(BatchDriverTest, StoredClustersUseTheGlobalFaceIndex) {
  const StandInPhotoTable photos = {{"a", {{0}}}, {"b", {{0, 1}}}, {"c", {{1}}}, {"d", {{2}}}};
  ASSERT_TRUE(run(options_for({"a", "b", "c", "d"}), steps_for(photos)).reply);
  const auto stored = take_cluster_result(last_cluster_result());
  ASSERT_TRUE(stored);
  // Photos may arrive in a different order on each run, so the test does not fix any face index.
  // It rebuilds the numbering from the stored results, photo by photo and face by face.
  std::vector<uint64_t> person_of_face;
  for (const auto& image : stored->image_results) {
    for (const auto& embedding : image.embeddings) {
      // The place of the largest value in a one-hot embedding is the person's number.
      person_of_face.push_back(static_cast<uint64_t>(std::ranges::max_element(embedding) - embedding.begin()));
    }
  }
  ASSERT_EQ(person_of_face.size(), 5u);
  // A set of sets drops repeated clusters, so a size of 3 below means three different ones.
  std::set<std::set<uint64_t>> members;
  for (const auto& cluster : stored->clusters) {
    members.insert(std::set<uint64_t>(cluster.face_indices.begin(), cluster.face_indices.end()));
    EXPECT_EQ(cluster.face_count, cluster.face_indices.size());
    for (uint64_t face : cluster.face_indices) {
      EXPECT_EQ(person_of_face.at(face), person_of_face.at(cluster.face_indices.front())) << "one person per cluster";
    }
  }
  EXPECT_EQ(members.size(), 3u);
  EXPECT_EQ(stored->clusters.front().face_count, 2u) << "largest first";
  EXPECT_EQ(stored->clusters.back().face_count, 1u);
}

TEST_F(BatchDriverTest, AMissingOrMistypedModelAnswersAtOnceAndKeepsTheEarlierResult) {
  const StandInPhotoTable photos = {{"a", {{0}}}};
  for (const std::string& id : kDriverModels) {
    for (const bool other_kind : {false, true}) {
      SCOPED_TRACE(id + (other_kind ? " loaded as another kind" : " not loaded"));
      // Fills the slot with a result that is easy to recognise, 7 cancelled photos, so the check
      // below can tell whether the run replaced it.
      ClusterResult earlier = cancelled_cluster_result(7);
      store_cluster_result(last_cluster_result(), earlier);
      remove_loaded_model(id);
      // The id is present but its model is of the wrong kind, which must end in the same way as a
      // missing model.
      if (other_kind) register_loaded_model(id, LoadedModel::of<ModelKind::saliency>(std::make_shared<SlotModel>()));

      const DriverRun outcome = run(options_for({"a"}), steps_for(photos));
      ASSERT_TRUE(outcome.reply);
      // The photo count is 0 although one path was passed, because the job ends before it looks at
      // any photo.
      EXPECT_EQ(form_of(*outcome.reply),
                failed_form("基础模型未加载，请重启应用完成启动加载"));
      EXPECT_TRUE(outcome.items.empty()) << "nothing is posted";
      EXPECT_TRUE(outcome.stream_closed_last);
      EXPECT_EQ(take_cluster_result(last_cluster_result()), earlier);
      EXPECT_EQ(cancel_face_jobs_without_waiting(), 0u);
      // Puts a model of the right kind back, so that each round lacks just the one model it names.
      register_stand_in_model(id);
    }
  }
}

struct DriverFailureCase {
  const char* name;
  // Receives steps that work and replaces one of them, so each case has a single cause of failure.
  std::function<void(BatchJobSteps&)> break_steps;
  std::string error;
};

TEST_F(BatchDriverTest, FailuresBecomeTheCallsErrorAndAFailedStoredResult) {
  const StandInPhotoTable photos = {{"a", {{0}}}, {"b", {{1}}}, {"c", {{2}}}};
  const std::vector<DriverFailureCase> cases = {
      {"a photo step fails", [](BatchJobSteps& steps) {
         // Copied before the step is replaced, because the new step calls the old one for the
         // other photos.
         auto good = steps.prepare_image;
         steps.prepare_image = [good](const FacePreprocessSettings& s, const ClusteringPreprocessLinks& l,
                                      const std::string& path) {
           // One failing photo out of three is enough to fail the job. The text "step broke" does
           // not reach the caller, who gets the general message for the preparation threads.
           if (path == "b") throw std::runtime_error("step broke");
           good(s, l, path);
         };
       },
       "聚类预处理线程异常退出"},
      {"the embedder fails", [](BatchJobSteps& steps) {
         // The factory succeeds and the embedder it returns throws at the first face, so the
         // failure arises in the inference stage and not in the driver's own code.
         steps.make_embedder = [](std::shared_ptr<SlotModel>) -> FaceEmbedder {
           return [](const ModelInputTensor&) -> std::expected<std::vector<float>, EngineError> {
             throw std::runtime_error("embedder broke");
           };
         };
       },
       "聚类推理线程异常退出"},
      {"the driver itself fails with a message", [](BatchJobSteps& steps) {
         // Here the factory itself throws, so the error belongs to the driver and carries the
         // exception's own text after the prefix.
         steps.make_embedder = [](std::shared_ptr<SlotModel>) -> FaceEmbedder {
           throw std::logic_error("invariant broke");
         };
       },
       "分片处理异常: invariant broke"},
      {"the driver itself fails without a message", [](BatchJobSteps& steps) {
         // An int is not a std::exception and has no text to pass on, so the message ends in the
         // fixed words for an unknown failure.
         steps.make_embedder = [](std::shared_ptr<SlotModel>) -> FaceEmbedder { throw 42; };
       },
       "分片处理异常: 未知 panic"},
  };
  for (const DriverFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    BatchJobSteps steps = steps_for(photos);
    c.break_steps(steps);
    const DriverRun outcome = run(options_for({"a", "b", "c"}), steps, /*as_job_body=*/true);
    ASSERT_FALSE(outcome.reply);
    EXPECT_EQ(outcome.reply.error().text(), c.error);
    const auto stored = take_cluster_result(last_cluster_result());
    ASSERT_TRUE(stored);
    // The count is 0 and not 3: a failed job does not report its photos, unlike a cancelled one.
    EXPECT_EQ(form_of(*stored), failed_form(c.error));
    ASSERT_FALSE(outcome.items.empty());
    EXPECT_EQ(outcome.items.front().message, "正在处理 1 / 3 张") << "the start item went out";
    // A failed job posts no completed or cancelled item. The app learns of the failure from the
    // call's error and sees the stream close.
    for (const auto& item : outcome.items) EXPECT_EQ(item.stage, "detecting");
    EXPECT_TRUE(outcome.stream_closed_last);
    EXPECT_EQ(cancel_face_jobs_without_waiting(), 0u) << "unregistered on the failure path too";
  }
}

TEST_F(BatchDriverTest, TheSlotGivesTheResultOutOnce) {
  // Both photos show person 0, so the stored result has exactly one cluster, which the reply
  // itself would not show.
  const StandInPhotoTable photos = {{"a", {{0}}}, {"b", {{0}}}};
  ASSERT_TRUE(run(options_for({"a", "b"}), steps_for(photos)).reply);
  const auto first = get_last_cluster_result();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->total_clusters, 1u);
  // The first read emptied the slot, so a second one gets an error and not an old or empty result.
  const auto second = get_last_cluster_result();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text(), "没有可用的聚类结果");
}

// The consumer keeps the order in which photos reach it: "late" is handed out first but sends only after
// "early" has been sent.
TEST_F(BatchDriverTest, ImageResultsComeInArrivalOrder) {
  // With a single thread, "late" would hold it while waiting for "early", which could then not
  // start.
  if (size_batch_threads().pool_size < 2) GTEST_SKIP() << "needs two preparation threads";
  const StandInPhotoTable photos = {{"late", {{0}}}, {"early", {{1}}}};
  std::mutex mutex;
  std::condition_variable sent;
  // Guarded by the mutex and tested in the wait's predicate, so a notification sent before "late"
  // starts to wait is not lost.
  bool early_sent = false;
  BatchJobSteps steps = steps_for(photos);
  steps.prepare_image = [&](const FacePreprocessSettings& s, const ClusteringPreprocessLinks& l,
                            const std::string& path) {
    if (path == "late") {
      // The lock lasts only for this block, so "late" does not hold it while it sends its own
      // photo.
      std::unique_lock lock(mutex);
      // A guard against a hang, not a timing assumption: "early" runs on another pool thread.
      ASSERT_TRUE(sent.wait_for(lock, std::chrono::minutes(1), [&] { return early_sent; }));
    }
    stand_in_step(photos, s, l, path);
    if (path == "early") {
      const std::lock_guard lock(mutex);
      // Set after the step has returned, so "early" has already been sent when "late" goes on.
      early_sent = true;
      sent.notify_all();
    }
  };
  ASSERT_TRUE(run(options_for({"late", "early"}), steps).reply);
  const auto stored = take_cluster_result(last_cluster_result());
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->image_results.size(), 2u);
  // The opposite of the order in the path list, so a driver that sorted the results back into
  // input order would fail here.
  EXPECT_EQ(stored->image_results[0].image_path, "early");
  EXPECT_EQ(stored->image_results[1].image_path, "late");
}

}  // namespace
}  // namespace engine::testing
