/*
 * Runs a retouch call from file paths to a result. Both entry points load the photo, and the
 * original if a stroke needs it, through open_stroke_canvas, then paint on the loaded canvas in
 * place. The file variant first converts the strokes from preview space to photo pixels, then
 * encodes, replaces the output and copies EXIF, in that order. The packed variant takes strokes
 * already in photo pixels and writes no file.
 */
#include "ogp_retouch/clone_stamp_bridge_functions.h"

#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <optional>

#include "image/exif/exif_file_copy.h"
#include "image/file_bytes.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "image/replace_file.h"
#include "ogp_retouch/clone_stamp_apply.h"
#include "ogp_retouch/stroke_path.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kCloneStampLogModule = "vexilo_ai_native::optimal_group_photo::clone_stamp";
constexpr int32_t kCloneStampJpegSubsampling = 2;  // 4:2:0

// restore_source is empty when no stroke restores; when set, it has the canvas's width and height.
struct StrokeCanvas {
  Rgb8Image canvas;
  std::optional<Rgb8Image> restore_source;
};

// The empty-list check comes first so that nothing is opened for it. The two photos are decoded at the same
// time; the photo's error is reported before the original's.
std::expected<StrokeCanvas, EngineError> open_stroke_canvas(const std::string& photo_path,
                                                            const std::string& original_path,
                                                            const std::vector<bridge::OgpCloneStampStroke>& strokes) {
  if (strokes.empty()) return std::unexpected(EngineError{"未提供修图笔触", {}});
  // A call with only clone or blur strokes does not decode the original, so a missing original
  // does not fail it.
  const bool needs_source = std::ranges::any_of(strokes, stroke_needs_restore_source);
  std::expected<DecodedImage, EngineError> photo;
  // The outer optional stays empty when the original is not wanted; the inner expected holds the
  // failure when it was wanted but could not be read.
  std::optional<std::expected<Rgb8Image, EngineError>> source;
  // Each task assigns its own variable, and both have finished when this returns, so the checks
  // below need no synchronisation.
  tbb::parallel_invoke([&] { photo = open_image(photo_path); },
                       [&] {
                         if (needs_source) source = open_restore_source(original_path);
                       });
  if (!photo) return std::unexpected(std::move(photo.error()));
  StrokeCanvas opened{to_rgb8(std::move(*photo)), std::nullopt};
  if (source) {
    if (!*source) return std::unexpected(std::move(source->error()));
    // Fitting waits until both decodes are done because it needs the canvas size.
    opened.restore_source = fit_restore_source(std::move(**source), opened.canvas.width, opened.canvas.height);
  }
  return opened;
}

// Averages the width and height ratios: a 3000 × 1000 canvas against a 1000 × 500 reference gives
// (3 + 2) / 2 = 2.5.
float preview_blur_scale(const Rgb8Image& canvas, float reference_width, float reference_height) {
  // A zero, negative or NaN reference size leaves the blur unscaled and avoids the division.
  if (!(reference_width > 0) || !(reference_height > 0)) return 1;
  return (static_cast<float>(canvas.width) / reference_width + static_cast<float>(canvas.height) / reference_height) /
         2;
}

// The shared copy passes over a source it cannot open; here an unreadable original is worth the warning too.
void copy_original_exif(const std::string& original_path, const std::string& output_path) {
  std::expected<void, EngineError> copied;
  if (auto readable = read_file_head(original_path, 1); !readable) {
    copied = std::unexpected(std::move(readable.error()));
  } else {
    copied = copy_exif_into_jpeg(original_path, output_path, std::nullopt, std::nullopt);
  }
  // Only a warning, because the retouched picture is already in place by now.
  if (!copied) log_warn(kCloneStampLogModule, "写入EXIF元数据失败: {}", copied.error().text());
}

}  // namespace

std::expected<std::string, EngineError> clone_stamp_apply_to_file(const std::string& photo_path,
                                                                   const std::string& original_path,
                                                                   const std::vector<bridge::OgpCloneStampStroke>& strokes,
                                                                   const std::string& output_path, uint32_t quality,
                                                                   float reference_width, float reference_height) {
  auto opened = open_stroke_canvas(photo_path, original_path, strokes);
  if (!opened) return std::unexpected(std::move(opened.error()));
  Rgb8Image& canvas = opened->canvas;
  // Rescaling covers the strokes' own geometry. The blur's sigma comes from opacity, not from a
  // length in the stroke, so it gets a separate scale in the next call.
  const auto scaled = rescale_strokes(strokes, canvas.width, canvas.height, reference_width, reference_height);
  apply_clone_stamp_strokes(canvas, opened->restore_source ? &*opened->restore_source : nullptr, scaled,
                            preview_blur_scale(canvas, reference_width, reference_height));
  // Quality 0 becomes 1 and 250 becomes 100.
  const auto clamped = static_cast<float>(std::clamp<uint32_t>(quality, 1, 100));
  // The whole JPEG is built in memory first, so an encoding error returns before the output path
  // is touched.
  auto jpeg = encode_jpeg_turbo(canvas, jpeg_subsampling_at_quality(clamped, kCloneStampJpegSubsampling), clamped);
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  // The output is usually the photo itself: write beside and rename, so a failure leaves it whole.
  if (auto written = replace_file_contents(output_path, *jpeg); !written) {
    return std::unexpected(EngineError{written.error(), {}});
  }
  // Must follow the replacement, which swaps the file's entire contents and would discard EXIF
  // written earlier.
  copy_original_exif(original_path, output_path);
  return output_path;
}

std::expected<std::vector<uint8_t>, EngineError> clone_stamp_apply_to_packed(
    const std::string& photo_path, const std::string& original_path,
    const std::vector<bridge::OgpCloneStampStroke>& strokes) {
  auto opened = open_stroke_canvas(photo_path, original_path, strokes);
  if (!opened) return std::unexpected(std::move(opened.error()));
  // The strokes are already in photo pixels, so the blur needs no scaling either.
  apply_clone_stamp_strokes(opened->canvas, opened->restore_source ? &*opened->restore_source : nullptr, strokes, 1);
  return clone_stamp_pack_rgba(opened->canvas);
}

}  // namespace engine
