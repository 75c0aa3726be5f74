// The change notices of face clustering on the EventBus; each carries the project id (qint64) as its value,
// except the two renames, which carry a map ({"clusterId", "newName"} and {"sceneClusterId", "newName"}).
#pragma once

namespace fc_events {
inline constexpr char kProjectUpdated[] = "fc_project_updated";
inline constexpr char kImagesImported[] = "fc_images_imported";
inline constexpr char kImagesDeleted[] = "fc_images_deleted";
inline constexpr char kProjectCoverUpdated[] = "fc_project_cover_updated";
inline constexpr char kClustersUpdated[] = "fc_clusters_updated";
inline constexpr char kTargetPersonsUpdated[] = "fc_target_persons_updated";
inline constexpr char kClusterRenamed[] = "fc_cluster_renamed";
inline constexpr char kSceneClusterRenamed[] = "fc_scene_cluster_renamed";
}  // namespace fc_events
