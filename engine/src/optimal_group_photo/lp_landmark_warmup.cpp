/*
 * Two routes lead to the same crop-point cache. A target is decoded to its preview base and its
 * face is scaled into those pixels, while a donor is opened at full size and its face used as
 * given. The computed points are dropped here, so the caller learns only of success or of the
 * first step that failed.
 */
#include "optimal_group_photo/lp_landmark_warmup.h"

#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "image/open_image.h"
#include "live_portrait/export_base.h"
#include "optimal_group_photo/face_detection_transform.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "optimal_group_photo/preview_base.h"

namespace engine {

namespace {

constexpr std::string_view kWarmupLabel = "预热";

}  // namespace

std::expected<PreviewFaceBase, EngineError> load_preview_face_base(const std::string& path, const DetectedFace& face) {
  auto base = decode_preview_base(path);
  if (!base) return std::unexpected(std::move(base.error()));
  ExportBase prepared =
      prepare_export_base(*base->image, base->max_side, std::pair{base->scale_x, base->scale_y});
  // Scaled by the pair that prepare_export_base hands back, so that the face matches the image
  // returned with it.
  DetectedFace scaled = scale_face_detection(face, prepared.scale_x, prepared.scale_y);
  return PreviewFaceBase{std::move(prepared.image), std::move(scaled)};
}

std::expected<std::string, EngineError> warm_lp_landmarks(const std::string& path, const DetectedFace& face,
                                                          bool is_target) {
  // With an error_code a failed lookup does not throw; it counts as a missing photo.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return std::unexpected(EngineError{fmt::format("图像不存在: {}", path), {}});
  }
  if (is_target) {
    auto base = load_preview_face_base(path, face);
    if (!base) return std::unexpected(std::move(base.error()));
    auto points = cached_lp_landmarks(path, base->face, base->image, kWarmupLabel);
    if (!points) return std::unexpected(std::move(points.error()));
    return std::string("ok");
  }
  auto photo = open_image(path);
  if (!photo) return std::unexpected(std::move(photo.error()));
  auto points = cached_lp_landmarks(path, face, to_rgb8(std::move(*photo)), kWarmupLabel);
  if (!points) return std::unexpected(std::move(points.error()));
  return std::string("ok");
}

}  // namespace engine
