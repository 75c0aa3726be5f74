// The collecting side of an import photo's face pipeline: one outcome per face index, the later one kept,
// and the finished faces handed out in face-index order.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "optimal_group_photo/import_outcome_collection.h"
#include "runtime/face_task_registry.h"

namespace engine {
namespace {

// A finished face told apart by its detector score, or a skip when `score` is absent.
FaceOutcome collected_outcome(uint64_t face_index, std::optional<float> score) {
  FaceOutcome outcome{face_index, std::nullopt};
  if (score) {
    FinishedFace face;
    face.face.score = *score;
    face.embedding = {*score};
    outcome.finished = std::move(face);
  }
  return outcome;
}

std::vector<float> finished_scores(std::vector<FinishedFace> faces) {
  std::vector<float> scores;
  for (const FinishedFace& face : faces) scores.push_back(face.face.score);
  return scores;
}

TEST(ImportOutcomeCollection, OneOutcomePerFaceTheLaterOneKeptInFaceOrder) {
  const struct {
    const char* name;
    uint64_t faces;
    std::vector<FaceOutcome> arrivals;
    uint64_t distinct;
    std::vector<float> finished;
  } cases[] = {
      {"out of order", 3, {collected_outcome(2, 0.2f), collected_outcome(0, 0.0f), collected_outcome(1, 0.1f)}, 3,
       {0.0f, 0.1f, 0.2f}},
      {"repeat replaces", 2, {collected_outcome(0, 0.5f), collected_outcome(1, 0.1f), collected_outcome(0, 0.7f)}, 2,
       {0.7f, 0.1f}},
      {"skip replaces a finished face", 2, {collected_outcome(0, 0.5f), collected_outcome(0, std::nullopt)}, 1, {}},
      {"skips left out", 3, {collected_outcome(0, std::nullopt), collected_outcome(1, 0.3f)}, 2, {0.3f}},
  };
  for (const auto& c : cases) {
    ImportOutcomeCollection collection(c.faces);
    for (const FaceOutcome& outcome : c.arrivals) collection.store(outcome);
    EXPECT_EQ(collection.size(), c.distinct) << c.name;
    EXPECT_EQ(collection.complete(), c.distinct == c.faces) << c.name;
    EXPECT_EQ(finished_scores(collection.take_finished_in_order()), c.finished) << c.name;
  }
}

// From the channel: a repeated index does not count twice, so collection waits for the real last face.
TEST(ImportOutcomeCollection, CollectsUntilEveryFaceOrTheEnd) {
  const RunningTaskGuard task = register_running_task(kOgpImportTaskType);
  const struct {
    const char* name;
    uint64_t faces;
    std::vector<FaceOutcome> sent;
    uint64_t collected;
    size_t left_in_channel;
  } cases[] = {
      {"repeat then the last face", 2,
       {collected_outcome(0, 0.1f), collected_outcome(0, 0.2f), collected_outcome(1, 0.3f), collected_outcome(1, 0.4f)},
       2, 1},
      {"channel ends first", 3, {collected_outcome(0, 0.1f), collected_outcome(0, 0.2f)}, 1, 0},
  };
  for (const auto& c : cases) {
    auto [sender, receiver] = make_bounded_channel<FaceOutcome>(8);
    for (const FaceOutcome& outcome : c.sent) ASSERT_TRUE(sender.send(outcome));
    sender.reset();
    ImportOutcomeCollection collection(c.faces);
    EXPECT_FALSE(collect_face_outcomes(receiver, collection, task.task_id())) << c.name;
    EXPECT_EQ(collection.size(), c.collected) << c.name;
    size_t left = 0;
    while (receiver.receive()) ++left;
    EXPECT_EQ(left, c.left_in_channel) << c.name;
  }
}

}  // namespace
}  // namespace engine
