// The bridge functions of the face batch jobs and of face task cancellation: batchProcessWithProgress,
// batchProcessWithTargetPersonsProgress and cancelAllFaceTasks.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "runtime/engine_error.h"
#include "runtime/face_task_registry.h"
#include "runtime/progress_sink.h"

namespace engine {

// batchProcessWithProgress: the summary; the full result goes to LAST_CLUSTER_RESULT.
std::expected<bridge::ClusterResult, EngineError> batch_process_with_progress(
    std::vector<std::string> image_paths, double similarity_threshold, bool single_face_per_image,
    ProgressSinkOf<bridge::ClusterProgress> sink, std::optional<bool> enable_saliency_detection,
    std::optional<float> saliency_threshold, std::optional<bool> use_whole_image_if_no_face,
    std::optional<float> face_quality_threshold, std::optional<float> face_detect_score_threshold,
    std::optional<bool> skip_clustering);

// batchProcessWithTargetPersonsProgress: the summary; the full result goes to LAST_CLUSTER_RESULT. The app
// sends `use_whole_image_if_no_face` absent.
std::expected<bridge::ClusterResult, EngineError> batch_process_with_target_persons_progress(
    std::vector<std::string> image_paths, std::vector<std::vector<float>> target_embeddings,
    double similarity_threshold, bool single_face_per_image, ProgressSinkOf<bridge::ClusterProgress> sink,
    std::optional<bool> enable_saliency_detection, std::optional<float> saliency_threshold,
    std::optional<bool> use_whole_image_if_no_face, std::optional<float> face_quality_threshold);

}  // namespace engine
