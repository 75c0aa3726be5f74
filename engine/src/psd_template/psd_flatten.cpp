/*
 * Composites chosen layers from the bottom of the stack to the top onto a transparent canvas.
 * Beside the canvas runs a second plane with the alpha of the latest clipping base, which limits
 * the layers clipped to it. This works only in bottom-up order, as a base has to be painted before
 * the layers that read its alpha.
 */
#include "psd_template/psd_flatten.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "psd_template/psd_allocation_limit.h"
#include "psd_template/psd_layer_pixels.h"

namespace engine::psd {
namespace {

// The nearest clipping base below each layer (a larger index), none for the bottom ones.
std::vector<std::optional<size_t>> clip_bases(const std::vector<PsdLayer>& layers) {
  std::vector<std::optional<size_t>> bases(layers.size());
  std::optional<size_t> below;
  // Runs from the bottom up, so below holds the nearest base already passed. With layers clipped,
  // clipped, base from the top, the first two get index 2.
  for (size_t k = layers.size(); k-- > 0;) {
    if (layers[k].clipping_base) {
      below = k;
    } else {
      bases[k] = below;
    }
  }
  return bases;
}

// The canvas rows and columns a layer covers, clipped to the canvas.
struct Span2 {
  // x1 and y1 are exclusive; a layer wholly off the canvas gives an empty range, and the paint
  // loops do not run.
  int64_t x0, y0, x1, y1;
};
Span2 visible_part(const PsdRect& r, const PsdHeader& h) {
  return {std::max<int64_t>(r.left, 0), std::max<int64_t>(r.top, 0), std::min<int64_t>(r.right, h.width),
          std::min<int64_t>(r.bottom, h.height)};
}

void paint_over(uint8_t* dst, const uint8_t* src, unsigned alpha) {
  if (alpha == 0) return;
  const float a = alpha / 255.0f;
  // The canvas colours are not premultiplied, so each is weighted by its own alpha and divided by
  // the combined one. That divisor is above 0 because alpha 0 has already returned.
  const float below = dst[3] / 255.0f * (1.0f - a);
  const float out_a = a + below;
  for (int c = 0; c < 3; ++c) {
    dst[c] = static_cast<uint8_t>(std::lround((src[c] * a + dst[c] * below) / out_a));
  }
  dst[3] = static_cast<uint8_t>(std::lround(out_a * 255.0f));
}

// Holds references only, so the document, canvas and alpha plane must outlive it.
class Compositor {
 public:
  Compositor(const PsdDocument& document, DecodedImage& canvas, std::vector<uint8_t>& base_alpha)
      : header_(document.header), canvas_(canvas.u8()), base_alpha_(base_alpha) {}

  // Paints the layer; `clip` says whether it shows only where the current base does.
  void paint(const LayerPixels& pixels, bool clip, bool is_base) {
    // Cleared over the whole canvas even for a base without pixels; otherwise layers clipped to it
    // would show through the alpha of the previous base.
    if (is_base) std::fill(base_alpha_.begin(), base_alpha_.end(), 0);
    if (pixels.rgba.empty()) return;
    const Span2 part = visible_part(pixels.rect, header_);
    for (int64_t y = part.y0; y < part.y1; ++y) {
      for (int64_t x = part.x0; x < part.x1; ++x) {
        const size_t at = static_cast<size_t>(y) * header_.width + static_cast<size_t>(x);
        // The layer's buffer starts at its own corner, which may lie off the canvas, so the
        // position is taken relative to its rectangle.
        const size_t from = static_cast<size_t>((y - pixels.rect.top) * pixels.width + (x - pixels.rect.left));
        unsigned alpha = pixels.rgba[from * 4 + 3];
        if (is_base) base_alpha_[at] = static_cast<uint8_t>(alpha);
        if (clip) alpha = (alpha * base_alpha_[at] + 127) / 255;
        paint_over(&canvas_[at * 4], &pixels.rgba[from * 4], alpha);
      }
    }
  }

 private:
  const PsdHeader& header_;
  std::vector<uint8_t>& canvas_;
  std::vector<uint8_t>& base_alpha_;
};

}  // namespace

std::expected<DecodedImage, std::string> flatten_layers(const PsdDocument& document,
                                                        const std::vector<size_t>& indices) {
  const PsdHeader& header = document.header;
  // The canvas and the alpha of the current clipping base.
  if (auto ok = check_allocation(uint64_t{header.width} * header.height, 5, "图层合成画布"); !ok) {
    return std::unexpected(ok.error());
  }
  DecodedImage canvas{header.width, header.height, PixelLayout::RGBA8,
                      std::vector<uint8_t>(size_t{header.width} * header.height * 4, 0)};
  std::vector<uint8_t> base_alpha(size_t{header.width} * header.height, 0);
  std::vector<bool> chosen(document.layers.size(), false);
  for (const size_t index : indices) {
    // Indices act as a set: their order and duplicates do not matter, and those out of range are
    // ignored.
    if (index < chosen.size()) chosen[index] = true;
  }
  const auto bases = clip_bases(document.layers);
  Compositor compositor(document, canvas, base_alpha);
  for (size_t k = document.layers.size(); k-- > 0;) {
    if (!chosen[k]) continue;
    const PsdLayer& layer = document.layers[k];
    // Bases are looked up among all layers, chosen or not. A layer whose own base was not chosen
    // is painted unclipped instead of being cut by the alpha of an unrelated base.
    const bool clip = !layer.clipping_base && bases[k] && chosen[*bases[k]];
    if (layer.hidden) {
      // A hidden base still resets the base alpha, so the layers clipped to it vanish with it.
      compositor.paint(LayerPixels{}, clip, layer.clipping_base);
      continue;
    }
    // Decoded one layer at a time, so a single layer's pixels are held beside the canvas.
    auto pixels = decode_layer_pixels(layer, header);
    if (!pixels) return std::unexpected(std::move(pixels.error()));
    compositor.paint(*pixels, clip, layer.clipping_base);
  }
  return canvas;
}

}  // namespace engine::psd
