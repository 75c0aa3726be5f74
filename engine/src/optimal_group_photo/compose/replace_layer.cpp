/*
 * Turns one replacement op into a patch with blend weights, going through a process-wide layer
 * cache when the caller allows it. apply_replace_op scales the target face, hashes the op, files
 * and base size into a key and looks it up. On a miss, fuse_layer runs the supplied fusion and
 * cuts out the changed rectangle. Weights come from the fusion, from the cached layer or from the
 * supplied builder, in that order. The cache lock is taken for single lookups and stores, so it is
 * not held while a face is fused.
 */
#include "optimal_group_photo/compose/replace_layer.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "live_portrait/siphash13.h"
#include "optimal_group_photo/face_detection_transform.h"
#include "optimal_group_photo/fuse_replace_roi.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {

namespace {

constexpr std::string_view kReplaceLayerLogModule = "vexilo_ai_native::optimal_group_photo::compose";

// Three decimals per control, so 0.1 and 0.25 give "0.100|0.250", and values that round alike
// share a key. Without controls the text is empty and the key's controls field stays blank.
std::string replace_layer_controls_text(const OgpReplaceOp& op) {
  if (!op.expression_controls) return {};
  std::string text;
  std::apply(
      [&text](const auto&... value) {
        ((text += (text.empty() ? "" : "|") + fmt::format("{:.3f}", value)), ...);
      },
      bridge::OgpExpressionControls::fields(*op.expression_controls));
  return text;
}

EngineError layer_cache_lock_error() {
  return EngineError{fmt::format("ogp layer cache lock: {}", kPoisonedSlotText), {}};
}

// The outer error is a poisoned lock; an empty optional inside is a plain miss. The layer comes
// back by value, so the caller may move parts out of it after the lock is released.
std::expected<std::optional<CachedFaceLayer>, EngineError> find_cached_layer(uint64_t key) {
  auto guard = layer_cache().lock();
  if (guard.poisoned()) return std::unexpected(layer_cache_lock_error());
  auto hit = guard->get(key);
  if (hit && log_enabled(LogLevel::trace, kReplaceLayerLogModule)) {
    log_line(LogLevel::trace, kReplaceLayerLogModule, fmt::format("[ogp] layer_cache hit key={:016x}", key));
  }
  return hit;
}

std::expected<CachedFaceLayer, EngineError> fuse_layer(const OgpReplaceOp& op, const ReplaceOpInput& input,
                                                       const DetectedFace& target, const FuseFaceFn& fuse) {
  // Stands in when the caller shares no donors; it lives to the end of the function, past the last
  // use of the opened photo.
  DonorPhotos own;
  auto donor = (input.donors ? *input.donors : own).open(op.donor_image_path);
  if (!donor) return std::unexpected(std::move(donor.error()));
  auto fused = fuse(input.base_path, input.base, **donor, target, op);
  if (!fused) return std::unexpected(std::move(fused.error()));
  const Rgb8Image& image = fused->fused_image;
  const PasteRoi roi = fused->roi;
  // The rectangle comes from a supplied fusion, so it is checked before any row is read. The
  // 64-bit sums keep a large origin from wrapping round to a small one.
  if (uint64_t{roi.x} + roi.width > image.width || uint64_t{roi.y} + roi.height > image.height) {
    return std::unexpected(EngineError{fmt::format("融合层裁剪越界: 图={}x{} ROI=({},{} {}x{})", image.width,
                                                   image.height, roi.x, roi.y, roi.width, roi.height),
                                       {}});
  }
  Rgb8Image patch{roi.width, roi.height, std::vector<uint8_t>(size_t{roi.width} * roi.height * 3)};
  const size_t row_bytes = size_t{roi.width} * 3;
  for (uint32_t row = 0; row < roi.height; ++row) {
    // Byte offset of the rectangle's row in the packed RGB photo: with width 100 and an origin of
    // (10, 5), row 0 starts at (5 * 100 + 10) * 3 = 1530.
    const size_t from = (size_t{roi.y + row} * image.width + roi.x) * 3;
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(from), row_bytes,
                patch.pixels.begin() + static_cast<std::ptrdiff_t>(row * row_bytes));
  }
  return CachedFaceLayer{std::move(patch), roi, std::move(fused->alpha), std::nullopt};
}

}  // namespace

LayerCache& layer_cache() {
  // Built on the first call and not destroyed at exit, so late users still find it.
  static NoDestructor<LayerCache> cache(kLayerCacheCapacity);
  return cache.get();
}

std::string layer_cache_key_text(const OgpReplaceOp& op, const std::string& base_path, uint32_t base_width,
                                 uint32_t base_height, const FileKey& base_file_key, const FileKey& donor_file_key,
                                 std::optional<uint64_t> underlay_key) {
  // The faces go in as the op holds them, before scaling; the base size tells a preview from a
  // larger copy of the same photo. Fixed decimals make equal settings give equal text.
  std::string text =
      fmt::format("{}|{}x{}|{}|{}|{}|{}|{}|{}|{}|{}|{:.6f}|{:.6f}|{:.6f}|{:.6f}|{:.4f}|{}", base_path, base_width,
                  base_height, lp_file_stamp_text(base_file_key), lp_file_stamp_text(donor_file_key),
                  op.donor_image_path, lp_landmark_cache_key(op.target_face), lp_landmark_cache_key(op.donor_face),
                  static_cast<int32_t>(op.fusion_mode), op.replace_eyes_only ? 1 : 0, op.identity_enhance ? 1 : 0,
                  op.expression_weight, op.eye_retarget_weight, op.lip_retarget_weight, op.face_sharpen_amount,
                  op.crop_scale, replace_layer_controls_text(op));
  // File stamps cannot show that earlier edits changed the canvas; this field separates the same
  // op fused onto different canvases.
  if (underlay_key) text += fmt::format("|{:016x}", *underlay_key);
  return text;
}

uint64_t underlay_content_key(const Rgb8Image& image) {
  SipHash13 hash;
  // The size goes in first, so a 2x3 and a 3x2 image with the same 18 bytes feed the hash
  // differently.
  hash.update_u32_le(image.width);
  hash.update_u32_le(image.height);
  hash.update(image.pixels);
  return hash.finish();
}

uint64_t layer_cache_key(std::string_view key_text) {
  SipHash13 hash;
  hash.update(std::span(reinterpret_cast<const uint8_t*>(key_text.data()), key_text.size()));
  constexpr uint8_t kKeyTerminator = 0xFF;
  hash.update(std::span(&kKeyTerminator, 1));
  return hash.finish();
}

std::expected<FusedFaceLayer, EngineError> apply_replace_op(const OgpReplaceOp& op, const ReplaceOpInput& input,
                                                            const ReplaceOpFusion& fusion) {
  const DetectedFace target = scale_face_detection(op.target_face, input.scale_x, input.scale_y);
  // The limit is inclusive: 10000x8000 is exactly 80,000,000 pixels and is cached, 10000x8001 is
  // not.
  const bool caching =
      input.use_cache && uint64_t{input.base.width} * input.base.height <= kLayerCacheMaxPixels;
  uint64_t key = 0;
  std::optional<CachedFaceLayer> layer;
  if (caching) {
    key = layer_cache_key(layer_cache_key_text(op, input.base_path, input.base.width, input.base.height,
                                               input.base_file_key, file_mtime_key(op.donor_image_path),
                                               input.underlay_key));
    auto hit = find_cached_layer(key);
    if (!hit) return std::unexpected(std::move(hit.error()));
    layer = std::move(*hit);
  }
  if (!layer) {
    auto fused = fuse_layer(op, input, target, fusion.fuse);
    if (!fused) return std::unexpected(std::move(fused.error()));
    // Stored before the weights exist, so a failure in building them still leaves the fused patch
    // for the next call. The store takes a copy, as the layer is used further down.
    if (caching) {
      auto guard = layer_cache().lock();
      if (guard.poisoned()) return std::unexpected(layer_cache_lock_error());
      guard->put(key, *fused);
    }
    layer = std::move(*fused);
  }
  // Skipped when the fusion gave weights or a cached layer already carries built ones.
  if (!layer->alpha && !layer->built_alpha) {
    auto weights = fusion.weights(op, target, input.base, input.base_path, layer->roi);
    if (!weights) return std::unexpected(std::move(weights.error()));
    layer->built_alpha = std::move(*weights);
    // Replaces the entry with one that has its weights. When they depend on more than the key
    // names, the entry stays without them and each hit builds them anew.
    if (caching && fusion.weights_follow_key) {
      auto guard = layer_cache().lock();
      if (guard.poisoned()) return std::unexpected(layer_cache_lock_error());
      guard->put(key, *layer);
    }
  }
  // The fusion's own weights win over built ones. Moving from the layer is fine here, since it is
  // this call's copy and not the cache entry.
  RoiMask& alpha = layer->alpha ? *layer->alpha : *layer->built_alpha;
  return FusedFaceLayer{std::move(layer->patch), std::move(alpha), layer->roi, op.replace_eyes_only};
}

}  // namespace engine
