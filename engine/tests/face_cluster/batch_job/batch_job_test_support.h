// What the batch-job tests share: the stand-in embedding (a face's "person" travels in its recognition input
// and comes back as a one-hot vector), a cancel request that does not wait for the jobs it marks, and the
// expected clustering progress items.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "models/session_runner.h"
#include "runtime/engine_error.h"
#include "runtime/face_task_registry.h"
#include "support/cancel_without_waiting.h"

namespace engine::testing {

// The length of the stand-in embeddings: persons 0 to 3.
inline constexpr size_t kPersons = 4;

inline std::vector<float> one_hot(size_t person) {
  std::vector<float> vector(kPersons, 0.0f);
  vector.at(person) = 1.0f;
  return vector;
}

// The stand-in embedder: the one-hot vector of the person in the face's recognition input.
inline std::expected<std::vector<float>, EngineError> one_hot_embedding(const ModelInputTensor& input) {
  return one_hot(static_cast<size_t>(input.values.at(0)));
}

// Marks every running face job and gives up waiting at once: the clock jumps past the time-out on its
// second reading. Answers the milliseconds the cancel reports (0 when nothing was running).
inline uint64_t cancel_face_jobs_without_waiting() { return cancel_tasks_without_waiting(kFaceClusteringTaskType); }

// A progress item of the clustering stage.
inline bridge::ClusterProgress clustering(uint64_t current, uint64_t total, double progress) {
  return {"clustering", current, total, progress, "正在分片…"};
}

}  // namespace engine::testing
