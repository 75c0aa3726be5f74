/*
 * Decodes a layer's channels into separate planes of one byte per pixel, then weaves them into
 * RGBA. The colour and transparency planes share the shape of the layer's bounds, while the mask
 * has a rectangle of its own and is looked up by canvas position. An absent channel travels as an
 * empty optional, so the pixel loop can put in a default; a channel that fails to decode ends the
 * call.
 */
#include "psd_template/psd_layer_pixels.h"

#include <algorithm>
#include <optional>

#include "psd_template/psd_allocation_limit.h"
#include "psd_template/psd_channel_decode.h"

namespace engine::psd {
namespace {

const PsdChannel* find_channel(const PsdLayer& layer, int16_t id) {
  const auto it = std::find_if(layer.channels.begin(), layer.channels.end(),
                               [id](const PsdChannel& channel) { return channel.id == id; });
  return it == layer.channels.end() ? nullptr : &*it;
}

// The result has two levels: an error means the channel exists but cannot be decoded, nullopt that
// the layer has no such channel.
std::expected<std::optional<std::vector<uint8_t>>, std::string> decode_optional(const PsdLayer& layer, int16_t id,
                                                                                const PlaneShape& shape) {
  const PsdChannel* channel = find_channel(layer, id);
  if (channel == nullptr) return std::nullopt;
  auto plane = decode_layer_channel(channel->data, shape);
  if (!plane) return std::unexpected(std::move(plane.error()));
  return std::move(*plane);
}

PlaneShape shape_of(const PsdRect& rect, uint16_t depth) {
  return {static_cast<uint32_t>(rect.width()), static_cast<uint32_t>(rect.height()), depth};
}

// The mask's value at canvas (x, y): its plane inside its rectangle, its default colour outside.
uint8_t mask_at(const PsdLayerMask& mask, const std::vector<uint8_t>& plane, int64_t x, int64_t y) {
  // Right and bottom are exclusive: a mask from left 10 to right 20 covers x 10 to 19.
  const PsdRect& r = mask.rect;
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return mask.default_color;
  return plane[static_cast<size_t>((y - r.top) * r.width() + (x - r.left))];
}

// A mask with an empty rectangle counts as no mask at all, so its default colour is not applied
// either.
std::expected<std::optional<std::vector<uint8_t>>, std::string> decode_mask(const PsdLayer& layer, uint16_t depth) {
  if (!layer.mask || layer.mask->disabled || layer.mask->rect.empty()) return std::nullopt;
  return decode_optional(layer, kUserMaskChannel, shape_of(layer.mask->rect, depth));
}

}  // namespace

std::expected<LayerPixels, std::string> decode_layer_pixels(const PsdLayer& layer, const PsdHeader& header) {
  LayerPixels out;
  if (layer.bounds.empty()) return out;
  const PlaneShape shape = shape_of(layer.bounds, header.depth);
  // Reckons four channels at the stored depth: 4 bytes per pixel at 8 bits, 8 at 16 bits, 16 at 32
  // bits.
  if (auto ok = check_allocation(shape.width, uint64_t{shape.height} * 4 * (header.depth / 8u), "图层像素"); !ok) {
    return std::unexpected(ok.error());
  }
  const int colour_count = header.color_mode == ColorMode::Rgb ? 3 : 1;
  std::vector<std::optional<std::vector<uint8_t>>> colour;
  for (int16_t id = 0; id < colour_count; ++id) {
    auto plane = decode_optional(layer, id, shape);
    if (!plane) return std::unexpected(std::move(plane.error()));
    colour.push_back(std::move(*plane));
  }
  auto alpha = decode_optional(layer, kTransparencyChannel, shape);
  if (!alpha) return std::unexpected(std::move(alpha.error()));
  auto mask = decode_mask(layer, header.depth);
  if (!mask) return std::unexpected(std::move(mask.error()));

  out.rect = layer.bounds;
  out.width = shape.width;
  out.height = shape.height;
  out.rgba.resize(size_t{shape.width} * shape.height * 4);
  for (uint32_t y = 0; y < shape.height; ++y) {
    for (uint32_t x = 0; x < shape.width; ++x) {
      const size_t i = size_t{y} * shape.width + x;
      for (int c = 0; c < 3; ++c) {
        // Greyscale has a single plane, which serves red, green and blue alike.
        const auto& plane = colour[colour_count == 3 ? c : 0];
        out.rgba[i * 4 + c] = plane ? (*plane)[i] : 0;
      }
      unsigned a = *alpha ? (**alpha)[i] : 255u;
      // Adding 127 before the division rounds to nearest: alpha 200 at opacity 128 gives 25727 /
      // 255 = 100, and 255 at 255 stays 255.
      a = (a * layer.opacity + 127) / 255;
      // The bounds are widened to int64_t before x and y are added; a negative left plus an
      // unsigned x would otherwise wrap to a huge coordinate.
      if (*mask)
        a = (a * mask_at(*layer.mask, **mask, int64_t{layer.bounds.left} + x, int64_t{layer.bounds.top} + y) + 127) /
            255;
      out.rgba[i * 4 + 3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

}  // namespace engine::psd
