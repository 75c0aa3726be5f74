// The clustering stage of a face batch job: label propagation, the same-photo split, isolated clusters and
// statistics, with the job's progress items and logs between the steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <vector>

#include "bridge/records/cluster.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

struct ClusteringStageOutcome {
  std::vector<bridge::FaceCluster> clusters;
  std::chrono::nanoseconds clustering_time{0};  // from the first "clustering" item to the statistics
};

// Posts the "clustering" items up to 0.98; an error of the clustering itself ends the stage after 0.86.
std::expected<ClusteringStageOutcome, EngineError> run_clustering_stage(
    const std::vector<bridge::ImageFaceResult>& image_results, uint64_t face_count, double threshold,
    const ProgressSink& sink);

}  // namespace engine
