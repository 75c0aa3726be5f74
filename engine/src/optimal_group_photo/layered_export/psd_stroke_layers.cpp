#include "optimal_group_photo/layered_export/psd_stroke_layers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "ogp_retouch/blur_strokes.h"
#include "ogp_retouch/clone_stamp_apply.h"
#include "ogp_retouch/path_mask.h"
#include "ogp_retouch/stroke_paint.h"
#include "ogp_retouch/stroke_path.h"
#include "runtime/huge_pages.h"

namespace engine {

namespace {

using Stroke = bridge::OgpCloneStampStroke;
constexpr uint32_t kStrokeKindDabs = 4;

struct SortedStrokes {
  std::vector<Stroke> restore;
  std::vector<Stroke> blur;
  std::vector<Stroke> clone;
};

SortedStrokes sort_strokes(std::vector<Stroke> strokes) {
  SortedStrokes out;
  for (Stroke& stroke : strokes) {
    if (stroke_needs_restore_source(stroke)) {
      out.restore.push_back(std::move(stroke));
    } else if (stroke.kind == kStrokeKindBlur) {
      out.blur.push_back(std::move(stroke));
    } else {
      out.clone.push_back(std::move(stroke));
    }
  }
  return out;
}

uint8_t psd_layer_byte(float v) { return static_cast<uint8_t>(std::min(std::max(std::round(v), 0.0f), 255.0f)); }

// A transparent W × H layer. Alpha never drops back to 0 once painted, so a flag kept at each write says
// whether any pixel shows.
struct PaintLayer {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  bool painted = false;

  void set_alpha(uint8_t* pixel, uint8_t alpha) {
    pixel[3] = alpha;
    painted = painted || alpha != 0;
  }
};

PaintLayer empty_paint_layer(const Rgb8Image& like) {
  return PaintLayer{like.width, like.height, zeroed_vector<uint8_t>(size_t{like.width} * like.height * 4), false};
}

// Source-over of the sampled colour at alpha a onto the layer pixel.
void paint_over(PaintLayer& layer, uint8_t* pixel, const std::array<uint8_t, 3>& sample, float a) {
  const float d = static_cast<float>(pixel[3]) / 255.0f;
  const float q = a + (1 - a) * d;
  if (!(q > 1e-6f)) return;
  for (int c = 0; c < 3; ++c) {
    pixel[c] = psd_layer_byte((static_cast<float>(sample[c]) * a + static_cast<float>(pixel[c]) * d * (1 - a)) / q);
  }
  layer.set_alpha(pixel, psd_layer_byte(q * 255.0f));
}

// The stroke's mask painted with `source` sampled at each pixel shifted by (dx, dy).
void paint_stroke(PaintLayer& layer, const Rgb8Image& source, const Stroke& stroke, float dx, float dy) {
  const auto points = stroke_points_from_flat(stroke.points);
  const float radius = effective_brush_radius(stroke);
  const auto path = stroke.kind == kStrokeKindDabs ? points : resample_stroke_path(points, radius);
  if (path.empty()) return;
  const auto mask = build_path_mask(static_cast<int32_t>(layer.width), static_cast<int32_t>(layer.height), path,
                                    radius, stroke.hardness);
  if (!mask) return;
  const float opacity = clamped_unit(stroke.opacity);
  for (int32_t y = mask->top; y < mask->top + mask->height; ++y) {
    for (int32_t x = mask->left; x < mask->left + mask->width; ++x) {
      const float a = clamped_unit(mask->at(x, y) * opacity);
      const float sx = static_cast<float>(x) + dx;
      const float sy = static_cast<float>(y) + dy;
      if (!(a > 0) || !samples_on_image(source.width, source.height, sx, sy)) continue;
      const auto sample = sample_rgb_bilinear(source, sx, sy);
      paint_over(layer, layer.rgba.data() + (static_cast<size_t>(y) * layer.width + x) * 4, sample, a);
    }
  }
}

void append_paint_layer(std::vector<ogp_psd::PsdLayerInput>& layers, PaintLayer layer, const char* name) {
  if (!layer.painted) return;
  ogp_psd::PsdLayerInput input;
  input.name = name;
  input.rgba = std::move(layer.rgba);
  input.width = layer.width;
  input.height = layer.height;
  layers.push_back(std::move(input));
}

PaintLayer clone_layer(const Rgb8Image& composite, std::span<const Stroke> clone) {
  PaintLayer layer = empty_paint_layer(composite);
  for (const Stroke& stroke : clone) {
    if (stroke.points.size() < 2) continue;
    paint_stroke(layer, composite, stroke, stroke.source_x - stroke.points[0], stroke.source_y - stroke.points[1]);
  }
  return layer;
}

PaintLayer eraser_layer(const Rgb8Image& restore_source, std::span<const Stroke> restore) {
  PaintLayer layer = empty_paint_layer(restore_source);
  for (const Stroke& stroke : restore) paint_stroke(layer, restore_source, stroke, 0, 0);
  return layer;
}

// The composite cleaned by the clone and restore strokes, then blurred where the blur strokes reach.
PaintLayer blur_layer(const Rgb8Image& composite, const Rgb8Image* restore_source, const SortedStrokes& sorted,
                      float scale) {
  PaintLayer layer = empty_paint_layer(composite);
  const auto mask = build_blur_mask(static_cast<int32_t>(composite.width), static_cast<int32_t>(composite.height),
                                    sorted.blur);
  if (!mask) return layer;
  Rgb8Image blurred = copy_rgb8(composite);
  for (const Stroke& stroke : sorted.clone) apply_clone_stroke(composite, blurred, stroke);
  for (const Stroke& stroke : restore_source ? std::span<const Stroke>(sorted.restore) : std::span<const Stroke>()) {
    if (stroke.kind == kStrokeKindDabs) {
      stamp_along_path(*restore_source, blurred, stroke_points_from_flat(stroke.points),
                       effective_brush_radius(stroke), stroke.hardness, clamped_unit(stroke.opacity));
    } else {
      apply_restore_stroke(*restore_source, blurred, stroke);
    }
  }
  apply_blur_strokes(blurred, sorted.blur, scale);
  for (int32_t y = mask->top; y < mask->top + mask->height; ++y) {
    for (int32_t x = mask->left; x < mask->left + mask->width; ++x) {
      const float a = clamped_unit(mask->values[static_cast<size_t>(y - mask->top) * mask->width + (x - mask->left)]);
      if (!(a > 0)) continue;
      const size_t at = static_cast<size_t>(y) * composite.width + x;
      uint8_t* out = layer.rgba.data() + at * 4;
      std::copy_n(blurred.pixels.data() + at * 3, 3, out);
      layer.set_alpha(out, psd_layer_byte(a * 255.0f));
    }
  }
  return layer;
}

}  // namespace

float psd_stroke_scale(uint32_t width, uint32_t height, StrokeSpace space) {
  if (!(space.width > 0) || !(space.height > 0)) return 1.0f;
  return (static_cast<float>(width) / space.width + static_cast<float>(height) / space.height) / 2.0f;
}

void add_psd_stroke_layers(std::vector<ogp_psd::PsdLayerInput>& layers, Rgb8Image& composite,
                           const Rgb8Image& restore_source, std::span<const Stroke> strokes, StrokeSpace space) {
  if (strokes.empty()) return;
  const float scale = psd_stroke_scale(composite.width, composite.height, space);
  const bool restoring = std::any_of(strokes.begin(), strokes.end(), stroke_needs_restore_source);
  const Rgb8Image* restore = restoring ? &restore_source : nullptr;
  const SortedStrokes sorted =
      sort_strokes(rescale_strokes(strokes, composite.width, composite.height, space.width, space.height));
  append_paint_layer(layers, clone_layer(composite, sorted.clone), kPsdCloneLayerName);
  if (restore && !sorted.restore.empty()) {
    append_paint_layer(layers, eraser_layer(*restore, sorted.restore), kPsdEraserLayerName);
  }
  if (!sorted.blur.empty()) {
    append_paint_layer(layers, blur_layer(composite, restore, sorted, scale), kPsdBlurLayerName);
  }
  const auto flattened = rescale_strokes(strokes, composite.width, composite.height, space.width, space.height);
  apply_clone_stamp_strokes(composite, restore, flattened, scale);
}

}  // namespace engine
