// Painting clone and restore strokes: a source sampled under the path's mask and blended into the canvas.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bridge/records/group_photo_edit.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/rgb8_image.h"
#include "ogp_retouch/stroke_path.h"

namespace engine {

// A photo of width × height whose pixels are held for a rectangle only: pixel (x, y) of the photo lies at
// pixels + ((y − top) · row_pixels + (x − left)) · 3. Reads outside the rectangle are the caller's fault.
struct SampleWindow {
  const uint8_t* pixels = nullptr;
  size_t row_pixels = 0;
  int64_t left = 0, top = 0;
  uint32_t width = 0, height = 0;
};

SampleWindow whole_sample_window(const Rgb8Image& image);

// A sampling coordinate within 0 … size − 1; a non-finite one reads the first pixel.
float clamped_sample_coordinate(float v, uint32_t size);

// Whether a sampling position lies on a width × height image, within half a pixel of its outer pixel centres.
// The painting strokes copy nothing from a position off their source: a clone whose source runs past the
// photo's edge leaves those pixels as they are, as the preview draws it.
bool samples_on_image(uint32_t width, uint32_t height, float x, float y);

// Bilinear in single precision with the position clamped to the image, so outside it the edge pixels repeat;
// channels rounded half away from zero. Black for an empty image.
std::array<uint8_t, 3> sample_rgb_bilinear(const SampleWindow& image, float x, float y);
std::array<uint8_t, 3> sample_rgb_bilinear(const Rgb8Image& image, float x, float y);

// Copies from `snapshot` at the offset from the path's first point to (source_x, source_y); pixels whose source lies
// off the photo are left alone.
void apply_clone_stroke(const SampleWindow& snapshot, Rgb8Image& canvas, const bridge::OgpCloneStampStroke& stroke);
void apply_clone_stroke(const Rgb8Image& snapshot, Rgb8Image& canvas, const bridge::OgpCloneStampStroke& stroke);

// The pixels of a canvas-sized snapshot that apply_clone_stroke reads for the stroke; none when it reads none.
std::optional<PixelRect> clone_stroke_source_rect(uint32_t canvas_width, uint32_t canvas_height,
                                                  const bridge::OgpCloneStampStroke& stroke);

// Copies from `restore_source` (the canvas's size) at the same positions along the resampled path.
void apply_restore_stroke(const Rgb8Image& restore_source, Rgb8Image& canvas,
                          const bridge::OgpCloneStampStroke& stroke);

// Paints the mask of `points` with `source` sampled at each pixel's own position; opacity within [0, 1].
void stamp_along_path(const Rgb8Image& source, Rgb8Image& canvas, std::span<const StrokePoint> points, float radius,
                      float hardness, float opacity);

// round(a·sample + (1 − a)·current) per channel with a = clamp(coverage·opacity, 0, 1); nothing when a ≤ 0.
void blend_stroke_pixel(uint8_t* pixel, const std::array<uint8_t, 3>& sample, float coverage, float opacity);

// Opacity and hardness as the strokes use them: within [0, 1].
float clamped_unit(float value);

}  // namespace engine
