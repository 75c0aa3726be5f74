/*
 * Puts one restored face into the photo in place. The geometry comes first, then the face is
 * warped into region pixels and the masks are built, optionally narrowed by face parsing; the
 * photo's pixels are written last, so a failed parse leaves them untouched. Warping and blending
 * run in parallel by row, and a timer around each stage feeds the closing log line.
 */
#include "face_restoration/paste_restored_face.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "face/parsing/face_parsing_helper.h"
#include "face_restoration/paste_masks.h"
#include "face_restoration/perf.h"
#include "models/onnx_ep_policy.h"
#include "models/registry/loaded_models.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// One fill value per channel, indexed by c in the warp loop.
constexpr std::array<uint8_t, 3> kOutsideFace{132, 133, 135};
constexpr std::string_view kFaceParsingModelId = "face_parsing";

struct ShapeTimes {
  uint64_t onnx_ms = 0;
  uint64_t merge_ms = 0;
};

std::expected<ShapeTimes, EngineError> narrow_by_parsing(FloatGrid& soft, const Rgb8Image& face,
                                                         const PasteGeometry& geometry, uint32_t face_number) {
  ShapeTimes times;
  // This time covers the model lookup as well as the run.
  const WholeMs onnx;
  FaceLabelMap labels;
  {
    // The handle goes before the blend; the run holds the slot only inside parse_face_regions.
    const auto parsing = get_loaded_model_as<ModelKind::generic>(kFaceParsingModelId);
    if (!parsing) return std::unexpected(EngineError{"face_parsing 未加载，请下载人脸解析模型或关闭按脸型贴回", {}});
    auto parsed = parse_face_regions(*parsing, face);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    // The labels are moved out of the block so that they outlive the model handle, which ends at
    // the brace.
    labels = std::move(*parsed);
  }
  times.onnx_ms = onnx.count();
  log_info(kFaceRestorationLogModule, "[fr_perf] face#{} face_parsing onnx {}ms ep={}", face_number, times.onnx_ms,
           provider_name(gpu_ep_enabled_for(kFaceParsingModelId)));
  const WholeMs merge;
  // First change to soft: both error returns above leave it as it was.
  narrow_to_face_shape(soft, face_shape_mask(labels), geometry);
  times.merge_ms = merge.count();
  return times;
}

// Sums the edge mask over the part of the region that will really be blended, not over the whole
// mask.
double blend_edge_sum(const FloatGrid& edge, uint32_t blend_width, uint32_t blend_height) {
  double sum = 0;
  for (uint32_t y = 0; y < blend_height; ++y)
    for (uint32_t x = 0; x < blend_width; ++x) sum += edge.at(y, x);
  return sum;
}

}  // namespace

Rgb8Image warp_face_into_region(const Rgb8Image& face, const PasteGeometry& geometry) {
  const PasteRegion& r = geometry.region;
  const RegionAffine& m = geometry.region_to_face;
  Rgb8Image warped{r.width, r.height, std::vector<uint8_t>(static_cast<size_t>(r.width) * r.height * 3)};
  // Each iteration writes its own row and only reads the face, so the rows need no locking.
  tbb::parallel_for(uint32_t{0}, r.height, [&](uint32_t y) {
    // Widened to size_t before multiplying, so that the offset of a large region does not wrap at
    // 32 bits.
    uint8_t* row = warped.pixels.data() + static_cast<size_t>(y) * r.width * 3;
    for (uint32_t x = 0; x < r.width; ++x) {
      const auto fx = static_cast<float>(x);
      const auto fy = static_cast<float>(y);
      // Region pixel indices go through the affine as they are, without a half-pixel offset.
      const float sx = m[0] * fx + m[1] * fy + m[2];
      const float sy = m[3] * fx + m[4] * fy + m[5];
      for (uint32_t c = 0; c < 3; ++c) {
        // The three channels are sampled one at a time from the interleaved pixels: step 3,
        // starting at c.
        row[x * 3 + c] = sample_bilinear({face.pixels.data(), face.width, face.height, 3, c}, sx, sy, kOutsideFace[c]);
      }
    }
  });
  return warped;
}

void blend_restored_rows(Rgb8Image& photo, const PasteRegion& region, uint32_t blend_width, uint32_t blend_height,
                         const Rgb8Image& warped, const FloatGrid& edge, const FloatGrid& soft) {
  tbb::parallel_for(uint32_t{0}, blend_height, [&](uint32_t j) {
    // The caller must have limited the blend size to the photo, since neither this offset nor the
    // loop below checks it.
    uint8_t* out = photo.pixels.data() + (static_cast<size_t>(region.y0 + j) * photo.width + region.x0) * 3;
    const uint8_t* restored = warped.pixels.data() + static_cast<size_t>(j) * warped.width * 3;
    for (uint32_t i = 0; i < blend_width; ++i) {
      const float g = edge.at(j, i);
      // Pixels without coverage are left exactly as they are; that includes the ones holding the
      // outside fill colour.
      if (!(g > 0.0f)) continue;
      const float s = soft.at(j, i);
      for (uint32_t c = 0; c < 3; ++c) {
        // With photo 100, restored 200, g = 1 and s = 0.25 the result is 75 + 50 = 125. At s = 0
        // the photo value stays.
        const float mixed = (1.0f - s) * out[i * 3 + c] + s * (g * restored[i * 3 + c]);
        out[i * 3 + c] = static_cast<uint8_t>(std::clamp(std::round(mixed), 0.0f, 255.0f));
      }
    }
  });
}

std::expected<uint64_t, EngineError> paste_restored_face(Rgb8Image& photo, uint32_t face_size, const Rgb8Image& face,
                                                         const AffineMatrix& matrix, float weight, bool use_parse,
                                                         uint32_t face_number) {
  const WholeMs total;
  // Geometry and masks are laid out for face_size while the sampling uses the image's own
  // dimensions, so face should be a face_size square.
  const PasteGeometry geometry = paste_geometry(matrix, face_size, weight, photo.width, photo.height);
  const PasteRegion& r = geometry.region;
  const WholeMs warp_time;
  const Rgb8Image warped = warp_face_into_region(face, geometry);
  const uint64_t warp_ms = warp_time.count();
  const WholeMs mask_time;
  PasteMasks masks = paste_masks(geometry, face_size);
  const uint64_t mask_ms = mask_time.count();
  // Stays at zero without parsing, so the log line below prints 0ms for both parse stages.
  ShapeTimes shape;
  if (use_parse) {
    auto narrowed = narrow_by_parsing(masks.soft, face, geometry, face_number);
    if (!narrowed) return std::unexpected(std::move(narrowed.error()));
    shape = *narrowed;
  }
  // The comparison guards the unsigned subtraction. A photo side of 0 still gets a region 1 pixel
  // long at 0, and this is where that becomes an empty blend.
  const uint32_t blend_width = photo.width > r.x0 ? std::min(photo.width - r.x0, r.width) : 0;
  const uint32_t blend_height = photo.height > r.y0 ? std::min(photo.height - r.y0, r.height) : 0;
  if (blend_width == 0 || blend_height == 0) {
    log_warn(kFaceRestorationLogModule, "[fr_perf] face#{} blend 跳过：roi@({},{}) {}x{} 超出画布 {}x{}", face_number,
             r.x0, r.y0, r.width, r.height, photo.width, photo.height);
    // Nothing to blend counts as success, not as an error.
    return total.count();
  }
  const WholeMs pixel_time;
  const double edge_sum = blend_edge_sum(masks.edge, blend_width, blend_height);
  // Only a warning: the blend still runs and skips the pixels whose edge value is 0.
  if (edge_sum < 0.001) {
    log_warn(kFaceRestorationLogModule, "[fr_perf] face#{} blend mask 近乎全零 edge_sum={:.4f} roi@({},{}) {}x{}",
             face_number, edge_sum, r.x0, r.y0, r.width, r.height);
  }
  blend_restored_rows(photo, r, blend_width, blend_height, warped, masks.edge, masks.soft);
  const uint64_t pixels_ms = pixel_time.count();
  const uint64_t total_ms = total.count();
  log_info(kFaceRestorationLogModule,
           "[fr_perf] face#{} blend_cpu total={}ms warp={}ms mask={}ms parse_onnx={}ms parse_merge={}ms pixels={}ms "
           "canvas={}x{} roi={}x{}@({},{})",
           face_number, total_ms, warp_ms, mask_ms, shape.onnx_ms, shape.merge_ms, pixels_ms, photo.width,
           photo.height, r.width, r.height, r.x0, r.y0);
  return total_ms;
}

}  // namespace engine
