// The change notices of face clustering on the EventBus; each carries the project id (qint64) as its value.
#pragma once

namespace fc_events {
inline constexpr char kProjectUpdated[] = "fc_project_updated";
inline constexpr char kImagesImported[] = "fc_images_imported";
inline constexpr char kImagesDeleted[] = "fc_images_deleted";
inline constexpr char kProjectCoverUpdated[] = "fc_project_cover_updated";
}  // namespace fc_events
