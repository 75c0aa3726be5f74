/*
 * Decodes a stored patch, brings it to its crop's size and lays it over the selection.
 * place_ai_patch works out the geometry in context pixels, and walk_patch_pixels then maps each
 * output pixel in the selection back to a patch pixel and a weight. blend_ai_patch and
 * render_ai_patch_layer share that walk and differ only in what they write: mixed colours into a
 * copy of the image, or plain colours with the weight as alpha. The walk must get the same
 * reference size that the patch was placed with.
 */
#include "ogp_ai_repaint/ai_patch_place.h"

#include <algorithm>
#include <cmath>

#include "image/image_crop.h"
#include "image/resample.h"
#include "ogp_ai_repaint/ai_crop_context.h"
#include "ogp_ai_repaint/ai_image_decode.h"
#include "ogp_ai_repaint/ai_patch_resize.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

Rgb8Image lanczos_patch(const Rgb8Image& image, uint32_t width, uint32_t height) {
  return resize_rgb8(image, width, height, ResampleFilter::Lanczos3);
}

// A patch of another aspect that is no smaller than the crop keeps its top-left part of the crop's aspect.
Rgb8Image reduce_patch_to(const Rgb8Image& patch, uint32_t tw, uint32_t th) {
  const uint32_t pw = std::max(patch.width, 1u), ph = std::max(patch.height, 1u);
  // The tighter side sets how much is kept. A 1000 × 800 patch for a 500 × 500 crop gives s =
  // min(2, 1.6) = 1.6, so its top-left 800 × 800 pixels are kept and reduced to 500 × 500.
  const double s = std::min(static_cast<double>(pw) / tw, static_cast<double>(ph) / th);
  const auto w2 = static_cast<uint32_t>(std::clamp(std::round(tw * s), 1.0, static_cast<double>(pw)));
  const auto h2 = static_cast<uint32_t>(std::clamp(std::round(th * s), 1.0, static_cast<double>(ph)));
  // Rounding can hide a small difference in aspect: a 1000 × 667 patch for a 3 × 2 crop gives 1000
  // × 667 again, so nothing is cut.
  if (w2 == pw && h2 == ph) return lanczos_patch(patch, tw, th);
  const Rgb8Image part = crop_rgb8(patch, 0, 0, w2, h2);
  // With the aspect now exact, an integer reduction can use box means instead of Lanczos.
  if (same_aspect(w2, h2, tw, th)) return resize_rgb_exact(part, tw, th);
  return lanczos_patch(part, tw, th);
}

// The order of the tests matters: equal size and equal aspect are settled first, then a patch
// short on either side is fitted and padded. reduce_patch_to is therefore reached only when the
// patch covers the crop on both sides.
Rgb8Image patch_to_crop_size(const Rgb8Image& patch, uint32_t tw, uint32_t th) {
  const uint32_t pw = std::max(patch.width, 1u), ph = std::max(patch.height, 1u);
  if (tw == pw && th == ph) return patch;
  if (same_aspect(pw, ph, tw, th)) return resize_rgb_exact(patch, tw, th);
  if (tw > pw || th > ph) return resize_patch_to(patch, tw, th);
  return reduce_patch_to(patch, tw, th);
}

int32_t feather_width(uint32_t width, uint32_t height, uint32_t sel_w, uint32_t sel_h, uint32_t ref_w,
                      uint32_t ref_h) {
  // The selection's size is converted from context to output pixels, since the feather is measured
  // in output pixels.
  const double across = std::max(1.0, static_cast<double>(width) * sel_w / ref_w);
  const double down = std::max(1.0, static_cast<double>(height) * sel_h / ref_h);
  // Half the shorter side is the most a ramp may take, so ramps from opposite edges do not
  // overlap. A selection 20 output pixels across and 200 down gets min(12, 10) = 10; one a single
  // pixel across gets 0, a hard edge.
  return static_cast<int32_t>(std::min(static_cast<double>(kAiPatchMaxFeather), 0.5 * std::min(across, down)));
}

// Visits every output pixel the selection covers with its patch pixel and blend weight in (0, 1].
template <class Visit>
void walk_patch_pixels(const PlacedAiPatch& placed, uint32_t width, uint32_t height, uint32_t ref_w, uint32_t ref_h,
                       Visit&& visit) {
  const double w1 = std::max(width, 1u), h1 = std::max(height, 1u);
  const double r = std::max(ref_w, 1u), q = std::max(ref_h, 1u);
  const double sx0 = placed.selection_left, sy0 = placed.selection_top;
  const double selw = placed.selection_width, selh = placed.selection_height;
  // The selection's edges in output pixels, kept as fractions so that the feather is measured from
  // the true edge and not from a rounded one.
  const double x0 = w1 * sx0 / r, x1 = w1 * (sx0 + selw) / r;
  const double y0 = h1 * sy0 / q, y1 = h1 * (sy0 + selh) / q;
  const auto first = [](double v) { return static_cast<uint32_t>(std::max(std::floor(v), 0.0)); };
  const auto past = [](double v, uint32_t side) {
    return static_cast<uint32_t>(std::min(std::ceil(v), static_cast<double>(side)));
  };
  const double feather = placed.feather;
  const Rgb8Image& patch = placed.patch;
  // The loop bounds are rounded outwards and may take in a pixel too many at either end; the test
  // on ry, like the one on rx below, drops those outside the half-open selection.
  for (uint32_t i = first(y0), i_end = past(y1, height); i < i_end; ++i) {
    const double ry = q * i / h1;
    if (ry < sy0 || ry >= sy0 + selh) continue;
    // Subtracting the offset from the selection's start gives the context position of patch row 0.
    // With 1000 output rows for 2000 context rows, selection top 140 and offset 40, output row 70
    // maps to ry = 140 and patch row 40.
    const double row = std::round(ry - (sy0 - placed.offset_y));
    // Where the selection reaches beyond the patch, the output pixel is left unvisited.
    if (row < 0 || row >= patch.height) continue;
    for (uint32_t j = first(x0), j_end = past(x1, width); j < j_end; ++j) {
      const double rx = r * j / w1;
      if (rx < sx0 || rx >= sx0 + selw) continue;
      const double column = std::round(rx - (sx0 - placed.offset_x));
      if (column < 0 || column >= patch.width) continue;
      double a = 1;
      if (feather >= 1) {
        // Distance from the pixel's centre to the nearest selection edge. With feather 4 the
        // weights going inwards are 0.125, 0.375, 0.625 and 0.875, then 1. An edge that lies on
        // the image border fades in the same way.
        const double d = std::min({j + 0.5 - x0, x1 - j - 0.5, i + 0.5 - y0, y1 - i - 0.5});
        a = d >= feather ? 1.0 : std::max(0.0, d / feather);
        if (a <= 0) continue;
      }
      const size_t at = static_cast<size_t>(row) * patch.width + static_cast<size_t>(column);
      const uint8_t* src = patch.pixels.data() + at * 3;
      visit(i, j, src, a);
    }
  }
}

// Old value 100 and patch value 200 at weight 0.125 give 112.5, which rounds to 113.
uint8_t blended_channel(uint8_t old_value, uint8_t patch_value, double a) {
  return static_cast<uint8_t>(std::clamp(std::round(old_value * (1 - a) + patch_value * a), 0.0, 255.0));
}

}  // namespace

std::expected<PlacedAiPatch, EngineError> place_ai_patch(std::span<const uint8_t> patch_bytes,
                                                         const bridge::OgpAiInpaintCropContext& context,
                                                         uint32_t width, uint32_t height, uint32_t reference_width,
                                                         uint32_t reference_height) {
  auto decoded = decode_service_image(patch_bytes);
  if (!decoded) return std::unexpected(EngineError{"decode patch jpeg", {decoded.error()}});
  const uint32_t ref_w = reference_width == 0 ? width : reference_width;
  const uint32_t ref_h = reference_height == 0 ? height : reference_height;
  const PixelSpan crop_x = snap_pixel_span(context.crop_left, context.crop_width, ref_w);
  const PixelSpan crop_y = snap_pixel_span(context.crop_top, context.crop_height, ref_h);
  const PixelSpan sel_x = snap_pixel_span(context.selection_left, context.selection_width, ref_w);
  const PixelSpan sel_y = snap_pixel_span(context.selection_top, context.selection_height, ref_h);
  PlacedAiPatch placed;
  // At the snapped crop size one patch pixel stands for one context pixel; walk_patch_pixels
  // relies on this, as it applies an offset but no scale to the patch.
  placed.patch = patch_to_crop_size(*decoded, crop_x.size, crop_y.size);
  placed.selection_left = sel_x.start;
  placed.selection_top = sel_y.start;
  placed.selection_width = sel_x.size;
  placed.selection_height = sel_y.size;
  // The comparison keeps the unsigned subtraction from wrapping when the selection starts before
  // the crop; the offset is then 0.
  placed.offset_x = sel_x.start > crop_x.start ? sel_x.start - crop_x.start : 0;
  placed.offset_y = sel_y.start > crop_y.start ? sel_y.start - crop_y.start : 0;
  placed.feather = feather_width(width, height, sel_x.size, sel_y.size, std::max(ref_w, 1u), std::max(ref_h, 1u));
  return placed;
}

std::expected<Rgb8Image, EngineError> blend_ai_patch(const Rgb8Image& image, std::span<const uint8_t> patch_bytes,
                                                     const bridge::OgpAiInpaintCropContext& context,
                                                     uint32_t reference_width, uint32_t reference_height) {
  // Zeros are resolved here as well as in place_ai_patch because walk_patch_pixels would read a
  // reference side of 0 as 1, not as the image's side.
  const uint32_t ref_w = reference_width == 0 ? image.width : reference_width;
  const uint32_t ref_h = reference_height == 0 ? image.height : reference_height;
  auto placed = place_ai_patch(patch_bytes, context, image.width, image.height, ref_w, ref_h);
  if (!placed) return std::unexpected(std::move(placed.error()));
  Rgb8Image out = copy_rgb8(image);
  walk_patch_pixels(*placed, image.width, image.height, ref_w, ref_h,
                    [&](uint32_t i, uint32_t j, const uint8_t* src, double a) {
                      uint8_t* dst = out.pixels.data() + (size_t{i} * out.width + j) * 3;
                      // The old value is read from the copy being written, which works because
                      // each pixel is visited at most once. Full weight copies the patch bytes
                      // unchanged.
                      for (int c = 0; c < 3; ++c) dst[c] = a >= 1 ? src[c] : blended_channel(dst[c], src[c], a);
                    });
  return out;
}

std::expected<RgbaLayer, EngineError> render_ai_patch_layer(uint32_t width, uint32_t height,
                                                            std::span<const uint8_t> patch_bytes,
                                                            const bridge::OgpAiInpaintCropContext& context,
                                                            uint32_t reference_width, uint32_t reference_height) {
  const uint32_t ref_w = reference_width == 0 ? width : reference_width;
  const uint32_t ref_h = reference_height == 0 ? height : reference_height;
  auto placed = place_ai_patch(patch_bytes, context, width, height, ref_w, ref_h);
  if (!placed) return std::unexpected(std::move(placed.error()));
  // Pixels that are not visited keep these zeros and so stay fully transparent.
  RgbaLayer layer{width, height, zeroed_vector<uint8_t>(size_t{width} * height * 4)};
  walk_patch_pixels(*placed, width, height, ref_w, ref_h, [&](uint32_t i, uint32_t j, const uint8_t* src, double a) {
    uint8_t* dst = layer.pixels.data() + (size_t{i} * width + j) * 4;
    // The colour is stored unweighted (not premultiplied) and the weight goes into alpha alone:
    // 0.125 becomes round(31.875) = 32.
    std::copy_n(src, 3, dst);
    dst[3] = static_cast<uint8_t>(std::clamp(std::round(a * 255), 0.0, 255.0));
  });
  return layer;
}

}  // namespace engine
