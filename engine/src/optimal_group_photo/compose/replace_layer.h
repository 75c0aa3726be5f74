// One face replacement of a group photo turned into a layer: the changed rectangle of the fused photo and
// its blend weights. Previews keep layers in a process-wide LRU cache keyed by the op, both files' stamps,
// the base size and, for ops fused onto an image that earlier edits changed, that image's content, so a
// repeated timeline fuses nothing again and an edit placed before an op is never lost under its layer.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "bridge/records/group_photo_edit.h"
#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "live_portrait/lp_lru_cache.h"
#include "live_portrait/paste.h"
#include "optimal_group_photo/compose/donor_photos.h"
#include "runtime/engine_error.h"
#include "runtime/file_mtime_key.h"

namespace engine {

using OgpReplaceOp = bridge::OgpReplaceOp;

inline constexpr size_t kLayerCacheCapacity = 100;
// Bases above this many pixels are never cached: one layer of such a photo is too large to keep.
inline constexpr uint64_t kLayerCacheMaxPixels = 80'000'000;

// The base photo with one face fused in, the rectangle that changed and, when the method supplies them,
// its blend weights.
struct FusedFaceResult {
  Rgb8Image fused_image;
  PasteRoi roi;
  std::optional<RoiMask> alpha;
};

struct FusedFaceLayer {
  Rgb8Image patch;  // roi width × height
  RoiMask alpha;
  PasteRoi roi;
  bool eyes_only = false;
};

struct CachedFaceLayer {
  Rgb8Image patch;
  PasteRoi roi;
  std::optional<RoiMask> alpha;  // as the fusion returned it
  // Built for a fusion that gave none, kept when the fusion's weights follow from the key alone.
  std::optional<RoiMask> built_alpha;
};

using LayerCache = LpLruCache<uint64_t, CachedFaceLayer>;
LayerCache& layer_cache();

// The fusion of one op on a miss: base path, base, donor photo, target face in base pixels, op.
using FuseFaceFn = std::function<std::expected<FusedFaceResult, EngineError>(
    const std::string&, const Rgb8Image&, const Rgb8Image&, const DetectedFace&, const OgpReplaceOp&)>;
// Blend weights over `roi` when the fusion supplied none: op, target face in base pixels, base, base path, roi.
using LayerWeightsFn = std::function<std::expected<RoiMask, EngineError>(
    const OgpReplaceOp&, const DetectedFace&, const Rgb8Image&, const std::string&, PasteRoi)>;

struct ReplaceOpFusion {
  FuseFaceFn fuse;
  LayerWeightsFn weights;
  // Whether `weights` depends on nothing but what the layer cache key names (the op, both files, the base
  // size and the pixels under the op), so that a cached layer may keep the weights built for it and skip
  // building them again. The engine's own fusion sets it: its weights read only those.
  bool weights_follow_key = false;
};

// The 17 fields of the cache key joined by "|" (base width and height by "x"); an underlay key, when given,
// follows as an 18th field in 16 hex digits.
std::string layer_cache_key_text(const OgpReplaceOp& op, const std::string& base_path, uint32_t base_width,
                                 uint32_t base_height, const FileKey& base_file_key, const FileKey& donor_file_key,
                                 std::optional<uint64_t> underlay_key = std::nullopt);
// The content key of an image that ops are fused onto in place of the base photo as decoded (a canvas that
// earlier steps changed): its size and every pixel.
uint64_t underlay_content_key(const Rgb8Image& image);
// SipHash-1-3 of the key text followed by one 0xFF byte.
uint64_t layer_cache_key(std::string_view key_text);

struct ReplaceOpInput {
  const Rgb8Image& base;
  const std::string& base_path;
  float scale_x = 1.0f;  // full-resolution face coordinates to base pixels
  float scale_y = 1.0f;
  FileKey base_file_key;
  bool use_cache = false;  // previews only; without it the cache and its lock are left alone
  DonorPhotos* donors = nullptr;  // shared by the ops of one composition; without it each op opens its own
  // What the ops are fused onto when it is not the base photo as decoded: the file keys do not name it.
  std::optional<uint64_t> underlay_key = std::nullopt;
};

std::expected<FusedFaceLayer, EngineError> apply_replace_op(const OgpReplaceOp& op, const ReplaceOpInput& input,
                                                            const ReplaceOpFusion& fusion);

}  // namespace engine
