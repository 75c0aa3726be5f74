/*
 * Packs a job's stage, counters and message into one ClusterProgress record and hands it to the
 * sink; the strings come in by value and are moved on instead of copied.
 */
#include "runtime/cluster_progress_post.h"

#include <utility>

#include "bridge/records/cluster.h"

namespace engine {

void post_cluster_progress(const ProgressSink& sink, std::string stage, uint64_t current, uint64_t total,
                           double progress, std::string message) {
  sink.add(bridge::ClusterProgress{.stage = std::move(stage),
                                   .current = current,
                                   .total = total,
                                   .progress = progress,
                                   .message = std::move(message)});
}

}  // namespace engine
