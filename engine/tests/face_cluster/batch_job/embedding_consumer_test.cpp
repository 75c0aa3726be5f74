/*
 * Runs the embedding consumer on the test's own thread, with prepared photos queued ahead in a
 * bounded channel and a fake embedder in place of a model. A photo's persons become single-value
 * recognition inputs, which the fake turns into one-hot vectors or errors, so a result can be
 * traced back to the face it came from. The checks cover the records returned, the progress units,
 * the count of embedded faces, and the three ways a run ends: enough photos, a closed channel, or
 * a cancelled task.
 */
#include <gtest/gtest.h>

#include <thread>

#include "face_cluster/batch_job/batch_job_test_support.h"
#include "face_cluster/batch_job/embedding_consumer.h"
#include "runtime/face_task_registry.h"
#include "support/recording_port.h"

namespace engine {
namespace {

// The person number is also the box's x, so a test can tell from a result's box which face it
// belongs to.
PreparedFace face_with_person(float person) {
  PreparedFace face;
  face.face.box = FaceBox{person, 0, 10, 10};
  face.face.confidence = 0.9f;
  face.input.shape = {1, 3, 112, 112};
  face.input.values = {person};
  return face;
}

PreparedImage photo(std::string path, std::vector<float> persons, std::optional<std::string> error = {}) {
  PreparedImage image;
  image.image_path = std::move(path);
  for (float person : persons) image.faces.push_back(face_with_person(person));
  image.phash = std::vector<uint64_t>{1, 2, 3, 4};
  image.error = std::move(error);
  return image;
}

// Person p < 0 fails; else a one-hot vector.
std::expected<std::vector<float>, EngineError> fake_embed(const ModelInputTensor& input) {
  const float person = input.values.at(0);
  // This check has to come before the cast below: a negative float has no valid size_t value to
  // index with.
  if (person < 0) return std::unexpected(EngineError{"embed failed", {}});
  std::vector<float> vector(4, 0.0f);
  vector[static_cast<size_t>(person)] = 1.0f;
  return vector;
}

struct ConsumerRun {
  std::vector<bridge::ImageFaceResult> results;
  uint64_t embedding_units = 0;
  uint64_t faces_embedded = 0;
};

ConsumerRun consume(std::vector<PreparedImage> photos, uint64_t image_count, uint64_t task_id = 0) {
  testing::RecordingPort::instance().install();
  // Sending and receiving happen one after the other on this thread, so the channel must hold all
  // photos at once or a send would wait for a reader that has not started. The extra slot keeps
  // the capacity above zero for an empty list.
  auto [sender, receiver] = make_bounded_channel<PreparedImage>(photos.size() + 1);
  for (auto& p : photos) sender.send(std::move(p));
  // Dropping the sender closes the channel. Without it, a run asked for more photos than were
  // queued would wait for the next one forever.
  sender.reset();
  PipelineTiming timing;
  DetectionProgress progress(ProgressSink(testing::RecordingPort::instance().new_port()), image_count);
  ConsumerRun run;
  run.results = run_embedding_consumer(
      EmbeddingConsumerInput{.image_count = image_count, .task_id = task_id, .embed = fake_embed, .receiver = std::move(receiver)},
      timing, progress);
  run.embedding_units = progress.embedding_units.load();
  run.faces_embedded = timing.count(PipelineCount::faces_embedded);
  return run;
}

// Units go by photo, not by success: 4 photos give 4 × 1000, although b's embeddings fail, c has
// no face and d carries an error. Only a's 3 faces count as embedded, since d's face is skipped.
TEST(EmbeddingConsumer, BuildsOneRecordPerPhotoAndCountsExactlyThousandUnitsEach) {
  const auto run = consume({photo("a.jpg", {0, 1, 2}), photo("b.jpg", {-1, -1}), photo("c.jpg", {}),
                            photo("d.jpg", {3}, "加载图片失败: x")},
                           4);
  ASSERT_EQ(run.results.size(), 4u);
  EXPECT_EQ(run.embedding_units, 4000u);
  EXPECT_EQ(run.faces_embedded, 3u);
  EXPECT_EQ(run.results[0].faces.size(), 3u);
  EXPECT_EQ(run.results[0].embeddings.at(2), (std::vector<float>{0, 0, 1, 0}));
  EXPECT_EQ(run.results[0].faces[1].box.x, 1.0f);
  EXPECT_EQ(run.results[0].phash, (std::vector<uint64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(run.results[1].faces.empty()) << "failed embeddings leave the faces out";
  EXPECT_FALSE(run.results[1].error);
  EXPECT_TRUE(run.results[3].faces.empty());
  EXPECT_EQ(run.results[3].error, "加载图片失败: x");
  EXPECT_FALSE(run.results[0].width);
}

// With more faces than units, a whole-number share per face would be 1000 / 1200 = 0, so the
// photo's total has to be reached some other way than by adding equal shares.
TEST(EmbeddingConsumer, AThousandFacesStillAddUpToAThousandUnits) {
  std::vector<float> persons(1200, 0.0f);
  const auto run = consume({photo("crowd.jpg", persons)}, 1);
  EXPECT_EQ(run.embedding_units, 1000u);
  EXPECT_EQ(run.results.at(0).faces.size(), 1200u);
}

TEST(EmbeddingConsumer, StopsAfterNPhotosOrOnAClosedChannel) {
  EXPECT_EQ(consume({photo("a", {0}), photo("b", {1}), photo("c", {2})}, 2).results.size(), 2u);
  EXPECT_EQ(consume({photo("a", {0})}, 3).results.size(), 1u);
  EXPECT_TRUE(consume({}, 0).results.empty());
}

TEST(EmbeddingConsumer, ACancelledTaskStopsBeforeTheNextPhoto) {
  const RunningTaskGuard task = register_running_task(kFaceClusteringTaskType);
  testing::RecordingPort::instance().install();
  auto [sender, receiver] = make_bounded_channel<PreparedImage>(4);
  sender.send(photo("a", {0}));
  sender.send(photo("b", {1}));
  sender.send(photo("c", {2}));
  sender.reset();
  PipelineTiming timing;
  DetectionProgress progress(ProgressSink(testing::RecordingPort::instance().new_port()), 3);
  size_t calls = 0;
  // The cancel arrives while photo b is embedded: b is finished, c is dropped.
  auto embed = [&](const ModelInputTensor& input) {
    // The second call is photo b, as the photos hold one face each.
    if (++calls == 2) testing::cancel_face_jobs_without_waiting();
    return fake_embed(input);
  };
  const auto results = run_embedding_consumer(
      EmbeddingConsumerInput{.image_count = 3, .task_id = task.task_id(), .embed = embed, .receiver = std::move(receiver)},
      timing, progress);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].image_path, "b");
  EXPECT_EQ(results[1].faces.size(), 1u);
}

}  // namespace
}  // namespace engine
