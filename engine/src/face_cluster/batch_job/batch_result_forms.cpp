/*
 * Builds three special results on top of the clustering module's assembly functions, changing only
 * the fields in which they differ.
 */
#include "face_cluster/batch_job/batch_result_forms.h"

#include <utility>

#include "face_cluster/clustering/cluster_result_assembly.h"

namespace engine {

bridge::ClusterResult cancelled_cluster_result(uint64_t total_images) {
  bridge::ClusterResult result = failed_cluster_result(kCancelledText);
  result.total_images = total_images;
  return result;
}

bridge::ClusterResult models_missing_cluster_result() { return failed_cluster_result(kModelsMissingText); }

bridge::ClusterResult detection_only_cluster_result(std::vector<bridge::ImageFaceResult> image_results) {
  bridge::ClusterResult result = full_cluster_result(std::move(image_results), {});
  // Copied from the assembled result's own total, so the count in the stats and the top-level
  // count agree.
  result.stats.total_faces = result.total_faces;
  return result;
}

}  // namespace engine
