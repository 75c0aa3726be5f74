/*
 * Applies retouch strokes to a canvas by kind and prepares the image that restore strokes read. A
 * caller opens the restore source, fits it to the canvas size, applies the strokes and may then
 * pack the result. Clone and restore strokes paint in list order, while blur strokes are collected
 * and run after the loop.
 */
#include "ogp_retouch/clone_stamp_apply.h"

#include <algorithm>

#include "image/open_image.h"
#include "image/resample.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_retouch/blur_strokes.h"
#include "ogp_retouch/stroke_paint.h"
#include "ogp_retouch/stroke_path.h"

namespace engine {
namespace {

constexpr uint32_t kStrokeKindRestore = 1;
constexpr uint32_t kStrokeKindRestoreAlias = 3;
constexpr uint32_t kStrokeKindRestoreDabs = 4;

}  // namespace

// Callers use this to decide whether to open the original, so a new restoring kind has to be added
// both here and in the dispatch below.
bool stroke_needs_restore_source(const bridge::OgpCloneStampStroke& stroke) {
  return stroke.kind == kStrokeKindRestore || stroke.kind == kStrokeKindRestoreAlias ||
         stroke.kind == kStrokeKindRestoreDabs;
}

void apply_clone_stamp_strokes(Rgb8Image& canvas, const Rgb8Image* restore_source,
                               std::span<const bridge::OgpCloneStampStroke> strokes, float blur_scale) {
  // Copied before the loop, since otherwise a clone stroke could pick up paint from an earlier
  // stroke.
  const Rgb8Image snapshot = copy_rgb8(canvas);
  std::vector<bridge::OgpCloneStampStroke> blur_strokes;
  for (const auto& stroke : strokes) {
    if (stroke.kind == kStrokeKindBlur) {
      blur_strokes.push_back(stroke);
    } else if (stroke.kind == kStrokeKindRestore || stroke.kind == kStrokeKindRestoreAlias) {
      if (restore_source) apply_restore_stroke(*restore_source, canvas, stroke);
    } else if (stroke.kind == kStrokeKindRestoreDabs) {
      if (restore_source) {
        stamp_along_path(*restore_source, canvas, stroke_points_from_flat(stroke.points),
                         effective_brush_radius(stroke), stroke.hardness, clamped_unit(stroke.opacity));
      }
    } else {
      apply_clone_stroke(snapshot, canvas, stroke);
    }
  }
  // Blur works on the painted canvas, so a blur listed first still softens a clone listed after it
  // where they overlap.
  if (!blur_strokes.empty()) apply_blur_strokes(canvas, blur_strokes, blur_scale);
}

std::expected<Rgb8Image, EngineError> open_restore_source(const std::string& path) {
  auto decoded = open_image(path);
  if (!decoded) {
    // The prefix tells a failure on the original from one on the photo, which is read by the same
    // function.
    return std::unexpected(EngineError{"open original for restore: " + decoded.error().text(), {}});
  }
  return to_rgb8(std::move(*decoded));
}

Rgb8Image fit_restore_source(Rgb8Image original, uint32_t width, uint32_t height) {
  // A matching size skips resampling and keeps the pixels exact. Otherwise the aspect ratio is not
  // kept: a 4000 × 3000 original is squeezed onto a 2000 × 2000 canvas.
  if (original.width == width && original.height == height) return original;
  return resize_rgb8(original, width, height, ResampleFilter::Lanczos3);
}

std::vector<uint8_t> clone_stamp_pack_rgba(const Rgb8Image& canvas) { return pack_rgba(canvas); }

}  // namespace engine
