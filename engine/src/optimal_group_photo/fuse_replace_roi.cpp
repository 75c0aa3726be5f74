/*
 * Fuses a donor's face into a base photo, either on a JPEG region cut around the base face or on
 * the whole photo. The base's size, orientation and name choose the route, and a region that
 * cannot be cut sends it to the whole-photo route. On the region route the patch is fused first,
 * then pasted into a full decode of the base. The donor makes the same choice for itself, so a
 * cropped base can meet a whole donor. Errors travel up as EngineError values, and the JPEG export
 * runs only on a finished fusion.
 */
#include "optimal_group_photo/fuse_replace_roi.h"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "image/exif/exif_orientation.h"
#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_face_roi.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "image/open_image.h"
#include "image/raw/raw_extensions.h"
#include "live_portrait/lp_runners.h"
#include "optimal_group_photo/export_jpeg.h"
#include "optimal_group_photo/face_detection_transform.h"
#include "optimal_group_photo/lp_fuse_face.h"
#include "runtime/logging.h"

namespace engine {

namespace {

// `failed` is used as a format string at run time, so it must keep exactly one {} for the error
// text; `not_used` is logged as plain text.
struct RegionLogTexts {
  std::string_view not_used;  // debug
  std::string_view failed;    // warning, "{}" the error
};

constexpr RegionLogTexts kBaseRegionTexts{"[ogp] 底图未使用 JPEG ROI 融合，回退整图解码",
                                          "[ogp] 底图 JPEG ROI 裁块失败，回退整图解码: {}"};
constexpr RegionLogTexts kDonorRegionTexts{"[ogp] 供体未使用 JPEG ROI，整图解码", "[ogp] 供体 JPEG ROI 失败，整图解码: {}"};

// The photo's size when it is large enough, upright and a JPEG by name for a region decode; else nothing.
std::expected<std::optional<ImageDimensions>, EngineError> region_candidate(const std::string& path) {
  // A failure to read the size or the orientation ends the whole fusion, unlike a failed crop,
  // which only falls back to the full decode.
  auto size = read_image_dimensions(path);
  if (!size) return std::unexpected(std::move(size.error()));
  auto orientation = read_exif_orientation(path);
  if (!orientation) return std::unexpected(std::move(orientation.error()));
  if (!region_fusion_applies(size->width, size->height, *orientation, path)) return std::nullopt;
  return *size;
}

// The region around the face, or nothing (logged) when the whole photo must be decoded.
std::optional<JpegRoiDecode> region_around_face(const std::string& path, const ImageDimensions& size,
                                                const DetectedFace& face, const RegionLogTexts& texts) {
  // Three outcomes: an error is logged as a warning and dropped, an empty result is logged at
  // debug level, and a region is handed on. The caller sees the first two alike.
  auto region = crop_face_roi_jpeg(path, size.width, size.height,
                                   FaceBoxF{face.box.x, face.box.y, face.box.width, face.box.height});
  if (!region) {
    log_warn(kLpLogModule, fmt::runtime(texts.failed), region.error().text());
    return std::nullopt;
  }
  if (!*region) log_debug(kLpLogModule, "{}", texts.not_used);
  return std::move(*region);
}

// `face` is always in the coordinates of `image`, whether that is a crop or the whole photo, so
// the two must be replaced together.
struct FuseDonor {
  Rgb8Image image;
  DetectedFace face;
};

// The donor's region around its face when the donor too is large, upright and a JPEG; else the whole photo.
std::expected<FuseDonor, EngineError> fuse_donor(const std::string& path, const DetectedFace& face) {
  auto candidate = region_candidate(path);
  if (!candidate) return std::unexpected(std::move(candidate.error()));
  if (*candidate) {
    if (auto region = region_around_face(path, **candidate, face, kDonorRegionTexts)) {
      // The detection was made on the whole photo, so it is shifted by the crop's origin to match
      // the cropped pixels.
      const auto dx = static_cast<float>(region->origin_x), dy = static_cast<float>(region->origin_y);
      return FuseDonor{std::move(region->image), shift_face_detection(face, dx, dy)};
    }
  }
  auto whole = open_fusion_photo(path);
  if (!whole) return std::unexpected(std::move(whole.error()));
  // The whole photo keeps the detection as it came, with no shift.
  return FuseDonor{std::move(*whole), face};
}

std::expected<Rgb8Image, EngineError> fuse_on_region(const std::string& base_path, const std::string& donor_path,
                                                     const ImageDimensions& size, JpegRoiDecode region,
                                                     const DetectedFace& target_face, const DetectedFace& donor_face) {
  const DetectedFace shifted = shift_face_detection(target_face, static_cast<float>(region.origin_x),
                                                    static_cast<float>(region.origin_y));
  auto donor = fuse_donor(donor_path, donor_face);
  if (!donor) return std::unexpected(std::move(donor.error()));
  auto fused = smart_replace_face(base_path, donor_path, region.image, donor->image, shifted, donor->face);
  if (!fused) return std::unexpected(std::move(fused.error()));
  // The full base is decoded only after the fusion has succeeded, so a failed fusion does not pay
  // for it and the full-size pixels are not held while the fusion runs.
  auto full = decode_jpeg_file_rgb8(base_path);
  if (!full) return std::unexpected(std::move(full.error()));
  // The region's origin was worked out against `size`. If the full decode came out at another
  // size, the patch would land in the wrong place, so this is an error.
  if (full->width != size.width || full->height != size.height) {
    return std::unexpected(EngineError{fmt::format("OGP 整图解码尺寸 {}x{} 与逻辑尺寸 {}x{} 不一致", full->width,
                                                   full->height, size.width, size.height),
                                       {}});
  }
  if (auto pasted = paste_roi_back(*full, fused->fused, region.origin_x, region.origin_y); !pasted) {
    return std::unexpected(std::move(pasted.error()));
  }
  return std::move(*full);
}

// Both images are whole photos here, so the detections are passed on unshifted.
std::expected<Rgb8Image, EngineError> fuse_whole(const std::string& base_path, const std::string& donor_path,
                                                 const DetectedFace& target_face, const DetectedFace& donor_face) {
  auto base = open_fusion_photo(base_path);
  if (!base) return std::unexpected(std::move(base.error()));
  auto donor = open_fusion_photo(donor_path);
  if (!donor) return std::unexpected(std::move(donor.error()));
  auto fused = smart_replace_face(base_path, donor_path, *base, *donor, target_face, donor_face);
  if (!fused) return std::unexpected(std::move(fused.error()));
  return std::move(fused->fused);
}

}  // namespace

std::expected<Rgb8Image, EngineError> open_fusion_photo(const std::string& path) {
  auto image = open_image(path);
  if (!image) return std::unexpected(std::move(image.error()));
  return to_rgb8(std::move(*image));
}

// The width is widened before multiplying because a 32-bit product could wrap: 65536 × 65536 would
// become 0. The limit is inclusive: 10000 × 8000 qualifies, 9999 × 8000 = 79,992,000 does not.
bool region_fusion_applies(uint32_t width, uint32_t height, ExifOrientation orientation, std::string_view path) {
  return uint64_t{width} * height >= kRegionFusionMinPixels && orientation == ExifOrientation::Normal &&
         has_jpeg_extension(path);
}

std::expected<Rgb8Image, EngineError> fuse_replace_roi(const std::string& base_path, const std::string& donor_path,
                                                       const DetectedFace& target_face, const DetectedFace& donor_face) {
  auto candidate = region_candidate(base_path);
  if (!candidate) return std::unexpected(std::move(candidate.error()));
  if (*candidate) {
    if (auto region = region_around_face(base_path, **candidate, target_face, kBaseRegionTexts)) {
      // Once a region is cut there is no way back to the whole-photo route: an error from here on
      // is returned to the caller.
      return fuse_on_region(base_path, donor_path, **candidate, std::move(*region), target_face, donor_face);
    }
  }
  return fuse_whole(base_path, donor_path, target_face, donor_face);
}

std::expected<std::string, EngineError> compose_single_face_to_jpeg(const std::string& base_path,
                                                                    const std::string& donor_path,
                                                                    const std::string& output_path,
                                                                    const DetectedFace& target_face,
                                                                    const DetectedFace& donor_face,
                                                                    uint32_t max_long_side, uint32_t jpeg_quality) {
  auto fused = fuse_replace_roi(base_path, donor_path, target_face, donor_face);
  if (!fused) return std::unexpected(std::move(fused.error()));
  // Zero becomes an empty limit, so save_export_jpeg is never handed a limit of 0; 2048 passes
  // through as 2048.
  const std::optional<uint32_t> limit = max_long_side == 0 ? std::nullopt : std::optional(max_long_side);
  return save_export_jpeg(*fused, output_path, limit, jpeg_quality, base_path);
}

}  // namespace engine
