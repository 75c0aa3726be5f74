// The numbers of a scene split that follow from the user's sensitivity.
#pragma once

#include <cstddef>

namespace engine {

struct SceneSensitivity {
  double s;  // 0..1 (0.5 for a value that is not finite)
  double t;  // internal parameter 0.35..0.75
};

SceneSensitivity normalise_scene_sensitivity(double sensitivity);

struct SceneHdbscanSizes {
  size_t min_cluster_size;
  size_t min_samples;
};

// From t and the number of photos n.
SceneHdbscanSizes scene_hdbscan_sizes(double t, size_t n);

struct SceneMergeThresholds {
  float merge;   // centroid cosine at which two clusters merge
  float attach;  // cosine at which a noise photo joins a cluster
};

SceneMergeThresholds scene_merge_thresholds(double t);

}  // namespace engine
