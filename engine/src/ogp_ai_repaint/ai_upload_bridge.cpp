#include "ogp_ai_repaint/ai_upload_bridge.h"

#include <algorithm>
#include <cmath>

#include "image/image_crop.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_ai_repaint/ai_crop_context.h"
#include "ogp_ai_repaint/ai_patch_resize.h"
#include "ogp_ai_repaint/ai_upload_mask.h"
#include "ogp_ai_repaint/ai_upload_size.h"

namespace engine {
namespace {

constexpr float kUploadJpegQuality = 95;
constexpr int32_t kUploadJpegSubsampling = 0;  // 4:4:4
constexpr uint32_t kStrictCropMargin = 32;

struct Rect {
  uint32_t x = 0, y = 0, width = 0, height = 0;
};

// The crop the upload is cut from, on a canvas that is the image or the image padded around.
struct UploadPlan {
  Rgb8Image canvas;
  Rect crop;
  Rect selection;  // canvas pixels
  uint32_t upload_width = 0, upload_height = 0;
  double upload_scale = 1;  // upload width over the crop's (strict) or the selection's width
  uint32_t pad_x = 0, pad_y = 0;
};

uint32_t ceil16(uint32_t v) { return (v + kAiSizeStep - 1) / kAiSizeStep * kAiSizeStep; }
uint32_t sat_sub(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

// A side of a canvas, with the crop of `size` around a selection starting at `start`, half the margin before.
uint32_t crop_origin(uint32_t start, uint32_t half_margin, uint32_t size, uint32_t side) {
  const uint32_t c = sat_sub(start, half_margin);
  return c + size > side ? side - size : c;
}

// The image at (pad_x, pad_y) of a width × height canvas, every other pixel copying the nearest edge pixel.
Rgb8Image edge_padded_canvas(const Rgb8Image& image, uint32_t width, uint32_t height, uint32_t pad_x,
                             uint32_t pad_y) {
  Rgb8Image canvas{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t sy = std::min(sat_sub(y, pad_y), image.height - 1);
    const uint8_t* src = image.pixels.data() + size_t{sy} * image.width * 3;
    uint8_t* dst = canvas.pixels.data() + size_t{y} * width * 3;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t sx = std::min(sat_sub(x, pad_x), image.width - 1);
      std::copy_n(src + size_t{sx} * 3, 3, dst + size_t{x} * 3);
    }
  }
  return canvas;
}

std::expected<UploadPlan, EngineError> plan_strict_upload(Rgb8Image image, Rect selection) {
  const uint32_t tw = ceil16(selection.width + kStrictCropMargin), th = ceil16(selection.height + kStrictCropMargin);
  const uint32_t mx = (tw - selection.width) / 2, my = (th - selection.height) / 2;
  UploadPlan plan;
  if (tw > image.width || th > image.height) {
    const uint32_t mw = std::max(tw, image.width), mh = std::max(th, image.height);
    plan.pad_x = (mw - image.width) / 2;
    plan.pad_y = (mh - image.height) / 2;
    image = edge_padded_canvas(image, mw, mh, plan.pad_x, plan.pad_y);
    selection.x += plan.pad_x;
    selection.y += plan.pad_y;
  }
  const UploadSizePick pick = pick_upload_size(tw, th);
  if (pick.kind == UploadSizeKind::none) {
    return std::unexpected(EngineError{selection_size_error(selection.width, selection.height), {}});
  }
  plan.crop = {crop_origin(selection.x, mx, tw, image.width), crop_origin(selection.y, my, th, image.height), tw, th};
  plan.canvas = std::move(image);
  plan.selection = selection;
  plan.upload_width = pick.width;
  plan.upload_height = pick.height;
  plan.upload_scale = static_cast<double>(pick.width) / tw;
  return plan;
}

UploadPlan plan_limited_upload(Rgb8Image image, Rect selection, uint32_t max_long_side) {
  const uint32_t limit = std::clamp(max_long_side, kAiSizeStep, kAiMaxSide);
  UploadPlan plan;
  // An origin past the image is held on its last pixel so that the crop is never empty.
  const uint32_t x = std::min(selection.x, image.width - 1), y = std::min(selection.y, image.height - 1);
  plan.crop = {x, y, std::min(image.width - x, selection.width), std::min(image.height - y, selection.height)};
  const uint32_t longest = std::max(selection.width, selection.height);
  if (longest <= limit) {
    plan.upload_width = selection.width;
    plan.upload_height = selection.height;
  } else {
    const auto side = [&](uint32_t v) {
      return static_cast<uint32_t>(std::clamp(std::round(static_cast<double>(v) * limit / longest), 1.0,
                                              static_cast<double>(limit)));
    };
    plan.upload_width = side(selection.width);
    plan.upload_height = side(selection.height);
  }
  plan.upload_scale = static_cast<double>(plan.upload_width) / selection.width;
  plan.canvas = std::move(image);
  plan.selection = selection;
  return plan;
}

std::expected<std::vector<uint8_t>, EngineError> encode_upload_patch(const UploadPlan& plan) {
  const Rect& crop = plan.crop;
  Rgb8Image cut = crop_rgb8(plan.canvas, crop.x, crop.y, crop.width, crop.height);
  if (cut.width != plan.upload_width || cut.height != plan.upload_height) {
    cut = resize_patch_to(cut, plan.upload_width, plan.upload_height);
  }
  return encode_jpeg_turbo(cut, kUploadJpegSubsampling, kUploadJpegQuality);
}

std::expected<std::vector<uint8_t>, EngineError> encode_upload_mask(const UploadPlan& plan) {
  const Rect& crop = plan.crop;
  const RgbaMask mask = selection_mask(crop.width, crop.height, sat_sub(plan.selection.x, crop.x),
                                       sat_sub(plan.selection.y, crop.y), plan.selection.width, plan.selection.height);
  RgbaMask scaled = scale_mask_to(mask, plan.upload_width, plan.upload_height);
  DecodedImage image{scaled.width, scaled.height, PixelLayout::RGBA8, std::move(scaled.pixels)};
  auto png = encode_png(image);
  if (!png) return std::unexpected(EngineError{"encode mask png", {png.error().text()}});
  return std::move(*png);
}

bridge::OgpAiInpaintCropContext upload_crop_context(const UploadPlan& plan) {
  bridge::OgpAiInpaintCropContext context;
  context.crop_left = plan.crop.x;
  context.crop_top = plan.crop.y;
  context.crop_width = plan.crop.width;
  context.crop_height = plan.crop.height;
  context.selection_left = plan.selection.x;
  context.selection_top = plan.selection.y;
  context.selection_width = plan.selection.width;
  context.selection_height = plan.selection.height;
  context.upload_scale = plan.upload_scale;
  context.upload_patch_width = plan.upload_width;
  context.upload_patch_height = plan.upload_height;
  return context;
}

}  // namespace

std::expected<bridge::OgpAiInpaintUploadResult, EngineError> prepare_ai_inpaint_upload(
    const std::vector<uint8_t>& packed_rgba, double selection_left, double selection_top, double selection_width,
    double selection_height, uint32_t max_long_side, bool strict_sizes) {
  auto image = unpack_packed_rgba(packed_rgba);
  if (!image) return std::unexpected(std::move(image.error()));
  const PixelSpan sx = snap_pixel_span(selection_left, selection_width, image->width);
  const PixelSpan sy = snap_pixel_span(selection_top, selection_height, image->height);
  const Rect selection{sx.start, sy.start, sx.size, sy.size};
  auto plan = strict_sizes ? plan_strict_upload(std::move(*image), selection)
                           : std::expected<UploadPlan, EngineError>(
                                 plan_limited_upload(std::move(*image), selection, max_long_side));
  if (!plan) return std::unexpected(std::move(plan.error()));
  auto patch = encode_upload_patch(*plan);
  if (!patch) return std::unexpected(std::move(patch.error()));
  auto mask = encode_upload_mask(*plan);
  if (!mask) return std::unexpected(std::move(mask.error()));
  bridge::OgpAiInpaintUploadResult result;
  result.patch_jpeg = std::move(*patch);
  result.mask_png = std::move(*mask);
  result.crop_context = upload_crop_context(*plan);
  result.source_packed_rgba = pack_rgba(plan->canvas);
  result.canvas_pad_x = plan->pad_x;
  result.canvas_pad_y = plan->pad_y;
  return result;
}

}  // namespace engine
