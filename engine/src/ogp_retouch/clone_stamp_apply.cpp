#include "ogp_retouch/clone_stamp_apply.h"

#include <tbb/parallel_for.h>

#include <algorithm>

#include "image/open_image.h"
#include "image/resample.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_retouch/blur_strokes.h"
#include "ogp_retouch/clone_snapshot.h"
#include "ogp_retouch/path_mask.h"
#include "ogp_retouch/stroke_paint.h"
#include "ogp_retouch/stroke_path.h"

namespace engine {
namespace {

constexpr uint32_t kStrokeKindRestore = 1;
constexpr uint32_t kStrokeKindRestoreAlias = 3;
constexpr uint32_t kStrokeKindRestoreDabs = 4;

// The rectangle a painting stroke can change: that of the path it stamps, resampled except for restore dabs.
std::optional<PathMask> painted_rectangle(const Rgb8Image& canvas, const bridge::OgpCloneStampStroke& stroke) {
  const auto path = stroke.kind == kStrokeKindRestoreDabs ? stroke_points_from_flat(stroke.points)
                                                          : resampled_stroke_points(stroke);
  return path_mask_rectangle(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height), path,
                             effective_brush_radius(stroke));
}

bool rectangles_meet(const PathMask& a, const PathMask& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// One clone or restore stroke; a restore stroke comes only with a restore source.
void paint_stroke(Rgb8Image& canvas, const Rgb8Image* restore_source, const CloneSnapshot& snapshot,
                  const bridge::OgpCloneStampStroke& stroke, size_t index) {
  if (stroke.kind == kStrokeKindRestore || stroke.kind == kStrokeKindRestoreAlias) {
    apply_restore_stroke(*restore_source, canvas, stroke);
  } else if (stroke.kind == kStrokeKindRestoreDabs) {
    stamp_along_path(*restore_source, canvas, stroke_points_from_flat(stroke.points), effective_brush_radius(stroke),
                     stroke.hardness, clamped_unit(stroke.opacity));
  } else {
    apply_clone_stroke(snapshot.window(index), canvas, stroke);
  }
}

}  // namespace

bool stroke_needs_restore_source(const bridge::OgpCloneStampStroke& stroke) {
  return stroke.kind == kStrokeKindRestore || stroke.kind == kStrokeKindRestoreAlias ||
         stroke.kind == kStrokeKindRestoreDabs;
}

bool is_clone_stroke(const bridge::OgpCloneStampStroke& stroke) {
  return stroke.kind != kStrokeKindBlur && !stroke_needs_restore_source(stroke);
}

void apply_clone_stamp_strokes(Rgb8Image& canvas, const Rgb8Image* restore_source,
                               std::span<const bridge::OgpCloneStampStroke> strokes, float blur_scale) {
  const CloneSnapshot snapshot(canvas, strokes);
  std::vector<bridge::OgpCloneStampStroke> blur_strokes;
  // Strokes in a row whose rectangles do not meet change disjoint pixels and read only the snapshot or the
  // restore source, so they are painted at the same time; a stroke meeting one of them waits for them all.
  std::vector<size_t> batch;
  std::vector<PathMask> batch_rectangles;
  const auto paint_batch = [&] {
    tbb::parallel_for(size_t{0}, batch.size(), [&](size_t k) {
      paint_stroke(canvas, restore_source, snapshot, strokes[batch[k]], batch[k]);
    });
    batch.clear();
    batch_rectangles.clear();
  };
  for (size_t i = 0; i < strokes.size(); ++i) {
    const auto& stroke = strokes[i];
    if (stroke.kind == kStrokeKindBlur) {
      blur_strokes.push_back(stroke);
      continue;
    }
    if (stroke_needs_restore_source(stroke) && !restore_source) continue;
    auto rectangle = painted_rectangle(canvas, stroke);
    if (!rectangle) continue;
    if (std::ranges::any_of(batch_rectangles, [&](const PathMask& r) { return rectangles_meet(r, *rectangle); })) {
      paint_batch();
    }
    batch.push_back(i);
    batch_rectangles.push_back(std::move(*rectangle));
  }
  paint_batch();
  if (!blur_strokes.empty()) apply_blur_strokes(canvas, blur_strokes, blur_scale);
}

std::expected<Rgb8Image, EngineError> open_restore_source(const std::string& path) {
  auto decoded = open_image(path);
  if (!decoded) {
    return std::unexpected(EngineError{"open original for restore: " + decoded.error().text(), {}});
  }
  return to_rgb8(std::move(*decoded));
}

Rgb8Image fit_restore_source(Rgb8Image original, uint32_t width, uint32_t height) {
  if (original.width == width && original.height == height) return original;
  return resize_rgb8(original, width, height, ResampleFilter::Lanczos3);
}

std::vector<uint8_t> clone_stamp_pack_rgba(const Rgb8Image& canvas) { return pack_rgba(canvas); }

}  // namespace engine
