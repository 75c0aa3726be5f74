// The closed-eye check over the shots of a group photo: shots in parallel on the shared pool, progress
// streamed as they start and finish, results kept in input order for the app to take.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/eye.h"
#include "face/eyes/eye_batch_output.h"
#include "face/eyes/face_eye_classification.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

// Stage "ogp_eye_batch": current min(done, total), fraction min(done / total, 1), 1 for 0 / 0.
bridge::ClusterProgress ogp_eye_batch_progress_item(uint64_t done, uint64_t total, std::string message);
void emit_ogp_eye_batch_progress(const ProgressSink& stream, uint64_t done, uint64_t total, std::string message);

// The two counters shared by the shots of one batch.
struct OgpEyeBatchCounters {
  std::atomic<uint64_t> started{0};
  std::atomic<uint64_t> done{0};
};

// One shot, with an item before and one after; a failure becomes the shot's error text.
bridge::OgpEyeBatchOutput check_one_shot(const bridge::OgpEyeBatchInput& input, uint64_t total, float threshold,
                                         OgpEyeBatchCounters& counters, const ProgressSink& stream);

// The whole batch, its results stored in LAST_OGP_EYE_BATCH. Error "eye batch lock: {}" when that slot's
// lock is broken (the results are then dropped).
std::expected<void, EngineError> detect_ogp_eye_state_batch(const std::vector<bridge::OgpEyeBatchInput>& inputs,
                                                            const ProgressSink& stream, float threshold);

}  // namespace engine
