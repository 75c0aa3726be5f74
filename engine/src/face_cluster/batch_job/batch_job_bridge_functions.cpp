/*
 * Turns the positional arguments of two bridge calls into option structs and starts the matching
 * job with them. Nothing is validated or defaulted here: optionals are forwarded as they came, and
 * the job's expected value is returned unchanged.
 */
#include "face_cluster/batch_job/batch_job_bridge_functions.h"

#include <utility>

#include "face_cluster/batch_job/face_cluster_batch.h"
#include "face_cluster/batch_job/target_person_batch.h"

namespace engine {

// Several neighbouring parameters share a type, such as the three optional float thresholds, so
// swapped arguments would still compile; the designated initializers tie each one to its option by
// name. An absent value stays distinct from false or 0 until the job resolves it: an absent
// `skip_clustering` reaches run_face_cluster_batch as nullopt and counts as false there. The steps
// argument is left out, so the job runs with the default BatchJobSteps.
std::expected<bridge::ClusterResult, EngineError> batch_process_with_progress(
    std::vector<std::string> image_paths, double similarity_threshold, bool single_face_per_image,
    ProgressSinkOf<bridge::ClusterProgress> sink, std::optional<bool> enable_saliency_detection,
    std::optional<float> saliency_threshold, std::optional<bool> use_whole_image_if_no_face,
    std::optional<float> face_quality_threshold, std::optional<float> face_detect_score_threshold,
    std::optional<bool> skip_clustering) {
  return run_face_cluster_batch_job(
      FaceClusterBatchOptions{
          .image_paths = std::move(image_paths),
          .similarity_threshold = similarity_threshold,
          .single_face_per_image = single_face_per_image,
          .enable_saliency_detection = enable_saliency_detection,
          .saliency_threshold = saliency_threshold,
          .use_whole_image_if_no_face = use_whole_image_if_no_face,
          .face_quality_threshold = face_quality_threshold,
          .face_detect_score_threshold = face_detect_score_threshold,
          .skip_clustering = skip_clustering,
      },
      std::move(sink));
}

// Has no detection score threshold and no switch to skip clustering, unlike the call above. The
// target embeddings are moved into the options along with the paths, so large vectors are not
// copied on this step.
std::expected<bridge::ClusterResult, EngineError> batch_process_with_target_persons_progress(
    std::vector<std::string> image_paths, std::vector<std::vector<float>> target_embeddings,
    double similarity_threshold, bool single_face_per_image, ProgressSinkOf<bridge::ClusterProgress> sink,
    std::optional<bool> enable_saliency_detection, std::optional<float> saliency_threshold,
    std::optional<bool> use_whole_image_if_no_face, std::optional<float> face_quality_threshold) {
  return run_target_person_batch_job(
      TargetPersonBatchOptions{
          .image_paths = std::move(image_paths),
          .target_embeddings = std::move(target_embeddings),
          .similarity_threshold = similarity_threshold,
          .single_face_per_image = single_face_per_image,
          .enable_saliency_detection = enable_saliency_detection,
          .saliency_threshold = saliency_threshold,
          .use_whole_image_if_no_face = use_whole_image_if_no_face,
          .face_quality_threshold = face_quality_threshold,
      },
      std::move(sink));
}

}  // namespace engine
