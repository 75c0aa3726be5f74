// The retouch strokes of a layered export as layers of their own: the clone-stamp paint, the eraser's
// restored pixels and the blurred pixels, each over a transparent canvas, and the composite with every stroke
// flattened in as the JPEG export draws them.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"
#include "ogp_psd_write/writer.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr const char* kPsdCloneLayerName = "仿制图章";
inline constexpr const char* kPsdEraserLayerName = "橡皮擦";
inline constexpr const char* kPsdBlurLayerName = "模糊";

struct StrokeSpace {
  float width = 0;  // the preview content size the strokes were drawn in
  float height = 0;
};

// The blur strokes' scale: 1 unless both sides are above 0, else the mean of the two axis factors.
float psd_stroke_scale(uint32_t width, uint32_t height, StrokeSpace space);

// Appends the layers that paint at least one pixel and flattens the strokes into `composite`. The restore
// source is the opened photo at the composite's size: the export base, which is exactly that.
void add_psd_stroke_layers(std::vector<ogp_psd::PsdLayerInput>& layers, Rgb8Image& composite,
                           const Rgb8Image& restore_source, std::span<const bridge::OgpCloneStampStroke> strokes,
                           StrokeSpace space);

}  // namespace engine
