/*
 * Fuses a donor's face into a base photo along two routes. The file route passes both paths to
 * fuse_replace_roi and encodes the result by the output's name. The two in-memory routes hold the
 * base as pixels, open the donor with open_fusion_photo and meet in packed_fusion, which returns
 * RGBA. On both, each face must be given in the coordinates of the image it is passed with, so a
 * shrunk base needs a shrunk face. The first step that fails ends the call with its error, and no
 * state is kept between calls.
 */
#include "optimal_group_photo/smart_replace_bridge.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

#include "image/image_dimensions.h"
#include "image/png_encode.h"
#include "image/raw/raw_extensions.h"
#include "image/replace_file.h"
#include "live_portrait/export_base.h"
#include "live_portrait/lp_runners.h"
#include "live_portrait/packed_rgba.h"
#include "optimal_group_photo/export_jpeg.h"
#include "optimal_group_photo/face_detection_transform.h"
#include "optimal_group_photo/fuse_replace_roi.h"
#include "optimal_group_photo/lp_fuse_face.h"
#include "optimal_group_photo/preview_base.h"
#include "runtime/logging.h"

namespace engine {

namespace {

constexpr uint32_t kFusedFileJpegQuality = 98;

std::expected<void, EngineError> write_fused_png(const Rgb8Image& fused, const std::string& output_path) {
  // The encoder's input is built from a copy, because the caller still reads the fused image's
  // size for its closing log line.
  auto png = encode_png(to_decoded_image(Rgb8Image(fused)));
  if (!png) return std::unexpected(std::move(png.error()));
  if (auto written = replace_file_contents(output_path, *png); !written) {
    // The file replacement reports plain text, which becomes the message of an EngineError without
    // causes.
    return std::unexpected(EngineError{std::move(written.error()), {}});
  }
  return {};
}

void log_fuse_face_box(std::string_view which, const DetectedFace& face) {
  log_info(kLpLogModule, "[live_portrait] {} box=({:.1f},{:.1f}) {:.1f}x{:.1f} conf={:.3f}", which, face.box.x,
           face.box.y, face.box.width, face.box.height, face.score);
}

// The shared last step of the in-memory routes. The face boxes belong to the pixel images, not to
// the files at the paths: base may be a reduced preview while base_path still names the full
// photo.
std::expected<std::vector<uint8_t>, EngineError> packed_fusion(const std::string& base_path,
                                                               const std::string& donor_path, const Rgb8Image& base,
                                                               const Rgb8Image& donor, const DetectedFace& base_face,
                                                               const DetectedFace& donor_face) {
  auto fused = smart_replace_face(base_path, donor_path, base, donor, base_face, donor_face);
  if (!fused) return std::unexpected(std::move(fused.error()));
  return pack_rgba(fused->fused);
}

}  // namespace

bool fused_output_is_png(const std::string& output_path) {
  const auto extension = path_extension(output_path);
  // No extension, or one that isn't three characters long, settles the answer before anything is
  // copied: "out" and "out.jpeg" give false, "out.PNG" goes on to the lower-casing and gives true.
  if (!extension || extension->size() != 3) return false;
  std::string lower(*extension);
  // Taking each character as unsigned char matters, since tolower is undefined for the negative
  // values that non-ASCII bytes can have as plain char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "png";
}

std::expected<std::string, EngineError> fuse_single_face_to_file(const std::string& base_path,
                                                                 const std::string& donor_path,
                                                                 const DetectedFace& base_face,
                                                                 const DetectedFace& donor_face, uint32_t /*unused*/,
                                                                 const std::string& output_path) {
  const auto start = std::chrono::steady_clock::now();
  // The size is used only for the log line, yet a base whose dimensions can't be read ends the
  // call here, before any fusion work.
  auto size = read_image_dimensions(base_path);
  if (!size) return std::unexpected(std::move(size.error()));
  log_info(kLpLogModule, "[live_portrait] replace_face enter base={}x{} paths base={} src={} out={}", size->width,
           size->height, base_path, donor_path, output_path);
  log_fuse_face_box("tgt", base_face);
  log_fuse_face_box("donor", donor_face);
  auto fused = fuse_replace_roi(base_path, donor_path, base_face, donor_face);
  if (!fused) return std::unexpected(std::move(fused.error()));
  log_debug(kLpLogModule, "[ogp_fuse_trace] replace_face: fused_rgb_out={}x{} (应与底图一致)", fused->width,
            fused->height);
  if (fused_output_is_png(output_path)) {
    if (auto written = write_fused_png(*fused, output_path); !written) return std::unexpected(written.error());
  } else {
    auto written = save_export_jpeg(*fused, output_path, std::nullopt, kFusedFileJpegQuality, base_path);
    if (!written) return std::unexpected(std::move(written.error()));
  }
  log_info(kLpLogModule, "[live_portrait] 换脸完成 total={} ms out={} size={}x{}",
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
           output_path, fused->width, fused->height);
  return std::string("ok");
}

// Picks the working size of the base first and fuses second. The donor keeps the size it was
// opened at, so its face is passed on unscaled.
std::expected<std::vector<uint8_t>, EngineError> prepare_smart_replace_preview(const std::string& base_path,
                                                                              const std::string& donor_path,
                                                                              const DetectedFace& base_face,
                                                                              const DetectedFace& donor_face) {
  auto base = open_fusion_photo(base_path);
  if (!base) return std::unexpected(std::move(base.error()));
  auto donor = open_fusion_photo(donor_path);
  if (!donor) return std::unexpected(std::move(donor.error()));
  const uint32_t long_side = std::max(base->width, base->height);
  const uint32_t target = preview_max_side(base->width, base->height);
  // A base already within the preview size is fused as it is, never enlarged: for 2400 × 1600 the
  // target is 3000, above the long side of 2400.
  if (target >= long_side) return packed_fusion(base_path, donor_path, *base, *donor, base_face, donor_face);
  // For 8000 × 6000 the target is 4000, so s is 0.5 and a base face box at x = 1000 moves to x =
  // 500. One factor serves both axes.
  const float s = static_cast<float>(target) / static_cast<float>(long_side);
  const ExportBase preview = prepare_export_base(*base, target, std::nullopt);
  return packed_fusion(base_path, donor_path, preview.image, *donor, scale_face_detection(base_face, s, s), donor_face);
}

std::expected<std::vector<uint8_t>, EngineError> smart_replace_on_base_rgba(const std::vector<uint8_t>& base_rgba,
                                                                           uint32_t width, uint32_t height,
                                                                           const std::string& donor_path,
                                                                           const DetectedFace& base_face,
                                                                           const DetectedFace& donor_face) {
  // Widening before the multiplication keeps the product of two 32-bit sides exact.
  const uint64_t pixels = uint64_t{width} * height;
  // The first test guards the multiplication by 4 in the second from wrapping round. A 4000 × 3000
  // base needs 48,000,000 bytes.
  if (pixels > std::numeric_limits<uint64_t>::max() / 4 || base_rgba.size() < pixels * 4) {
    return std::unexpected(EngineError{"invalid base_rgba length", {}});
  }
  Rgb8Image base{width, height, std::vector<uint8_t>(static_cast<size_t>(pixels) * 3)};
  // Drops the alpha byte of each pixel: pixel 2 is read from bytes 8 to 10 and written to bytes 6
  // to 8.
  for (size_t i = 0; i < pixels; ++i) {
    std::copy_n(base_rgba.begin() + static_cast<ptrdiff_t>(4 * i), 3,
                base.pixels.begin() + static_cast<ptrdiff_t>(3 * i));
  }
  // The donor is opened only after the buffer has passed its length check, so a bad length costs
  // no decoding.
  auto donor = open_fusion_photo(donor_path);
  if (!donor) return std::unexpected(std::move(donor.error()));
  return packed_fusion("", donor_path, base, *donor, base_face, donor_face);
}

}  // namespace engine
