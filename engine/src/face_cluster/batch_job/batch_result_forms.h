// The ClusterResult forms of a face batch job that the clustering module's assembly does not make.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/records/cluster.h"

namespace engine {

inline constexpr const char* kCancelledText = "已取消";
inline constexpr const char* kModelsMissingText = "基础模型未加载，请重启应用完成启动加载";

// success false, "已取消", total_images n, nothing else.
bridge::ClusterResult cancelled_cluster_result(uint64_t total_images);
// success false, the models-missing text, all counts 0.
bridge::ClusterResult models_missing_cluster_result();
// Every photo and face, no clusters; stats carry only the face count (0 for no faces).
bridge::ClusterResult detection_only_cluster_result(std::vector<bridge::ImageFaceResult> image_results);

}  // namespace engine
