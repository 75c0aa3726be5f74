// The runners of a batch of face replacements on one image: every op fused into a layer (all at once on
// the shared pool, two at a time for large images, one by one for huge ones) and the layers pasted in op
// order onto a copy of the working image.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/image_dimensions.h"
#include "optimal_group_photo/compose/replace_layer.h"

namespace engine {

// Above the first, two threads fuse at a time; above the second, one op after another.
struct FusionBudgetLimits {
  uint64_t shared_pool_max_pixels = 80'000'000;
  uint64_t two_threads_max_pixels = 150'000'000;
};

// 0: the shared pool; 2: a pool of two threads built for the call; 1: the calling thread.
uint32_t fusion_workers_for(uint64_t pixels, const FusionBudgetLimits& limits = {});

// The image's size over its photo's displayed size per axis; none when a side gives no finite positive quotient.
std::optional<std::pair<float, float>> image_scale_over_photo(const Rgb8Image& image, const ImageDimensions& photo);

using FusionProgressFn = std::function<void(const std::string& text, float fraction)>;

struct FusePreviewRequest {
  const Rgb8Image& image;
  std::span<const OgpReplaceOp> ops;
  const std::string& base_path;
  uint32_t max_side = 0;
  std::optional<std::pair<float, float>> scale;
  size_t ops_done = 0;  // before this batch, for the face numbering
  size_t total_ops = 0;
  FusionProgressFn progress;
  FusionBudgetLimits limits;
  // The image's content key when it is not the base photo as decoded (see ReplaceOpInput).
  std::optional<uint64_t> underlay_key = std::nullopt;
};

struct FuseExportRequest {
  const Rgb8Image& image;
  std::span<const OgpReplaceOp> ops;
  const std::string& base_path;
  FusionProgressFn progress;
  FusionBudgetLimits limits;
  // Face coordinates to image pixels; without it the image is taken as the whole photo at its own size.
  std::optional<std::pair<float, float>> scale = std::nullopt;
  DonorPhotos* donors = nullptr;  // the composition's; without it the batch shares its own
};

// Every op fused into its own layer on the same unchanged image, in op order, without the layer cache.
struct FaceLayersRequest {
  const Rgb8Image& image;
  std::span<const OgpReplaceOp> ops;
  const std::string& base_path;
  float scale_x = 1.0f;  // face coordinates to image pixels
  float scale_y = 1.0f;
  std::function<void(size_t finished)> on_finished;  // once per finished op, one call at a time
  FusionBudgetLimits limits;
  DonorPhotos* donors = nullptr;  // the composition's; without it the batch shares its own
};
std::expected<std::vector<FusedFaceLayer>, EngineError> fuse_face_layers(const FaceLayersRequest& request,
                                                                         const ReplaceOpFusion& fusion);

std::expected<Rgb8Image, EngineError> fuse_preview(const FusePreviewRequest& request,
                                                   const ReplaceOpFusion& fusion);
std::expected<Rgb8Image, EngineError> fuse_export(const FuseExportRequest& request, const ReplaceOpFusion& fusion);

// One line naming the runner's budget for a working image of that size.
void log_ogp_stage(uint32_t width, uint32_t height, uint32_t workers, std::string_view label);

}  // namespace engine
