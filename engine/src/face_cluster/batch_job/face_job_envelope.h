// The job body around a face batch driver: a failure, foreseen or not, leaves a failed result in
// LAST_CLUSTER_RESULT and becomes the call's error.
#pragma once

#include <exception>
#include <expected>
#include <functional>
#include <utility>

#include "bridge/records/cluster.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

using FaceJobOutcome = std::expected<bridge::ClusterResult, EngineError>;

// A result passes unchanged; an error stores its message and causes, joined by ": ", as a failed result.
FaceJobOutcome settle_face_job_outcome(FaceJobOutcome outcome);
// "分片处理异常: {}" with the failure's message, stored as a failed result and answered as the error.
FaceJobOutcome settle_escaped_face_job_failure(const std::exception_ptr& failure);

// Posts the "cancelled" item, stores the cancelled result for `images` photos and answers it.
bridge::ClusterResult settle_cancelled_face_job(const ProgressSink& sink, uint64_t images);

// Calls the driver with `args`. The driver takes its progress stream by value, so the stream is released
// when the driver returns, before a failed result is stored.
template <class Driver, class... Args>
FaceJobOutcome run_guarded_face_job(Driver&& driver, Args&&... args) {
  try {
    return settle_face_job_outcome(std::invoke(std::forward<Driver>(driver), std::forward<Args>(args)...));
  } catch (...) {
    // A violated invariant, not a failure the driver foresaw: it becomes this call's error.
    return settle_escaped_face_job_failure(std::current_exception());
  }
}

}  // namespace engine
