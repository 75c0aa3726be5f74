// Posting one ClusterProgress item of a face job to its stream; an item the app no longer takes is
// dropped and the job goes on.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/progress_sink.h"

namespace engine {

// The share of a face job's progress that detecting faces in its photos fills.
inline constexpr double kDetectionStageShare = 0.85;

// What the clustering step of a face job shows while it runs.
inline constexpr const char* kClusteringMessage = "正在分片…";

void post_cluster_progress(const ProgressSink& sink, std::string stage, uint64_t current, uint64_t total,
                           double progress, std::string message);

}  // namespace engine
