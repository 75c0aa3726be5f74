// The progress items of a scene split: stage "fc_scene".
#pragma once

#include <cstdint>
#include <string>

#include "runtime/progress_sink.h"

namespace engine {

void post_scene_split_progress(const ProgressSink& sink, uint64_t current, uint64_t total, double progress,
                               std::string message);

}  // namespace engine
