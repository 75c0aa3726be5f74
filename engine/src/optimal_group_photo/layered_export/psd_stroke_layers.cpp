/*
 * Validates retouch layers against the canvas, then queues each for the PSD writer and blends the
 * same pixels into the composite. Checking all of them before changing anything leaves both
 * outputs untouched on error. Layers are applied in span order, each over the result of those
 * before it, so reordering them changes the picture where they overlap.
 */
#include "optimal_group_photo/layered_export/psd_stroke_layers.h"

#include <fmt/format.h>

namespace engine {

namespace {

bool fits_canvas(const bridge::OgpPsdStrokeLayer& layer, const Rgb8Image& composite) {
  // Left is compared first so that the unsigned subtraction cannot wrap. On a canvas 100 wide,
  // left 90 with width 20 fails because 20 exceeds 10.
  const bool inside = layer.left <= composite.width && layer.width <= composite.width - layer.left &&
                      layer.top <= composite.height && layer.height <= composite.height - layer.top;
  return inside && layer.rgba.size() == size_t{layer.width} * layer.height * 4;
}

// Source-over of a straight-alpha pixel, rounded to the nearest level.
void lay_over(uint8_t* rgb, const uint8_t* rgba) {
  // With alpha 128, 200 over 100 is (25600 + 12700 + 127) / 255 = 150; alpha 0 keeps the old value
  // and 255 takes the new one.
  const uint32_t a = rgba[3];
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>((rgba[c] * a + rgb[c] * (255 - a) + 127) / 255);
}

void flatten_into(Rgb8Image& composite, const bridge::OgpPsdStrokeLayer& layer) {
  for (uint32_t row = 0; row < layer.height; ++row) {
    const uint8_t* from = layer.rgba.data() + size_t{row} * layer.width * 4;
    uint8_t* to = composite.pixels.data() + ((size_t{layer.top} + row) * composite.width + layer.left) * 3;
    for (uint32_t column = 0; column < layer.width; ++column) lay_over(to + size_t{column} * 3, from + size_t{column} * 4);
  }
}

ogp_psd::PsdLayerInput psd_layer(const bridge::OgpPsdStrokeLayer& layer) {
  ogp_psd::PsdLayerInput input;
  input.name = layer.name;
  input.rgba = layer.rgba;
  input.left = static_cast<int32_t>(layer.left);
  input.top = static_cast<int32_t>(layer.top);
  input.width = layer.width;
  input.height = layer.height;
  return input;
}

}  // namespace

std::expected<void, EngineError> add_psd_stroke_layers(std::vector<ogp_psd::PsdLayerInput>& layers,
                                                       Rgb8Image& composite,
                                                       std::span<const bridge::OgpPsdStrokeLayer> stroke_layers) {
  for (const auto& layer : stroke_layers) {
    if (!fits_canvas(layer, composite)) {
      return std::unexpected(EngineError{fmt::format("修图图层「{}」超出画布或像素数不符", layer.name), {}});
    }
  }
  for (const auto& layer : stroke_layers) {
    layers.push_back(psd_layer(layer));
    flatten_into(composite, layer);
  }
  return {};
}

}  // namespace engine
