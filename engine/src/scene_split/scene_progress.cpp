/*
 * Fixes the stage name in one place, so that callers of a scene split supply only counts, fraction
 * and text.
 */
#include "scene_split/scene_progress.h"

#include "runtime/cluster_progress_post.h"

namespace engine {

void post_scene_split_progress(const ProgressSink& sink, uint64_t current, uint64_t total, double progress,
                               std::string message) {
  post_cluster_progress(sink, "fc_scene", current, total, progress, std::move(message));
}

}  // namespace engine
