// The bridge functions of face clustering: clustering given features and prepared image results, and
// taking the last cluster result.
#pragma once

#include <expected>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/cluster_face_input.h"
#include "bridge/records/face.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

// clusterFaces: the clusters of the given faces (no same-photo split, no statistics, no progress).
// Errors: "特征向量为空: 索引 {}", "特征向量长度不一致: 索引 0 长度为 {}, 索引 {} 长度为 {}".
std::expected<std::vector<bridge::FaceCluster>, EngineError> cluster_faces(std::vector<bridge::ClusterFaceInput> inputs,
                                                                           double similarity_threshold);

// clusterFromPreparedImageResults: clusters the faces of image results analysed before, keeps the full
// result in LAST_CLUSTER_RESULT and answers the summary.
std::expected<bridge::ClusterResult, EngineError> cluster_from_prepared_image_results(
    std::vector<bridge::ImageFaceResult> image_results, double similarity_threshold,
    ProgressSinkOf<bridge::ClusterProgress> sink);

}  // namespace engine
