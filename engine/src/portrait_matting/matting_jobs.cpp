/*
 * Serves previews and single-photo exports on top of the matting pipeline. A preview looks for a
 * cached cut-out by path and size limit, mattes the photo on a miss, then post-processes and
 * composes it. The cached cut-out is the one before edge adjustment and background, so changing
 * either needs no new model run. An export checks the model and the file name first, then mattes
 * at full size under the memory guard, encodes and writes.
 */
#include "portrait_matting/matting_jobs.h"

#include <limits>

#include <fmt/format.h>

#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "image/output_image_format.h"
#include "image/png_encode.h"
#include "image/resample.h"
#include "portrait_matting/id_photo_layout.h"
#include "portrait_matting/matte_postprocess.h"
#include "portrait_matting/matting.h"
#include "portrait_matting/matting_log.h"
#include "portrait_matting/matting_pipeline.h"
#include "portrait_matting/preview_cache.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

struct PreviewSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Shrinks only, keeping the aspect ratio: 4000 × 3000 with a limit of 1000 gives 1000 × 750. The
// products are formed in 64 bits because side × width can exceed 32. The short side is rounded
// down but kept at 1 or more: 5000 × 3 at 1000 would otherwise get height 0.
PreviewSize fitted_size(uint32_t width, uint32_t height, std::optional<uint32_t> max_side) {
  if (!max_side || (*max_side >= width && *max_side >= height)) return {width, height};
  const uint64_t side = *max_side;
  if (width < height) return {static_cast<uint32_t>(std::max<uint64_t>(side * width / height, 1)), *max_side};
  return {*max_side, static_cast<uint32_t>(std::max<uint64_t>(side * height / width, 1))};
}

// Shared end of the hit and miss paths; `cached` only selects the log lines. `call` was started by
// matting_preview, so the total logged for a hit includes the cache lookup.
std::vector<uint8_t> finish_preview(Rgba8Image cutout, const MattingPreviewRequest& request, const StageMs& call,
                                    bool cached) {
  StageMs step;
  const Rgba8Image processed = postprocess_matte(std::move(cutout), request.edge_adjust);
  if (cached) {
    log_info(kMattingServiceLog, "{} preview 缓存路径 postprocess: {}ms", kMattingTag, step.count());
  } else {
    log_info(kMattingServiceLog, "{} preview postprocess: {}ms", kMattingTag, step.count());
  }
  step = StageMs();
  // Only the background comes from the request; the other composition parameters keep their empty
  // values.
  std::vector<uint8_t> bytes = build_preview_bytes(processed, CompositionParams{request.background, {}, {}});
  if (cached) {
    log_info(kMattingServiceLog, "{} preview 缓存路径 build_bytes: {}ms 总耗时={}ms", kMattingTag, step.count(),
             call.count());
  } else {
    log_info(kMattingServiceLog, "{} preview build_bytes: {}ms bytes={}", kMattingTag, step.count(), bytes.size());
  }
  return bytes;
}

// Returns the cut-out before post-processing, which is the form the cache stores. The model is
// looked up first, so a missing one is reported without decoding the photo.
std::expected<Rgba8Image, EngineError> matte_for_preview(const MattingPreviewRequest& request) {
  const auto model = loaded_matting_model();
  if (!model) return std::unexpected(model.error());
  StageMs step;
  auto decoded = open_image(request.input_path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  Rgb8Image photo = to_rgb8(std::move(*decoded));
  log_info(kMattingServiceLog, "{} preview open_image: {}ms {}x{}", kMattingTag, step.count(), photo.width,
           photo.height);
  const PreviewSize size = fitted_size(photo.width, photo.height, request.max_side);
  // Shrinking before the model run also shrinks the cut-out, and with it the work of
  // post-processing and composition.
  if (size.width != photo.width || size.height != photo.height) {
    step = StageMs();
    // Held in a second image because the log line still prints the old size of `photo`.
    Rgb8Image smaller = resize_rgb8(photo, size.width, size.height, ResampleFilter::Lanczos3);
    log_info(kMattingServiceLog, "{} preview resize Lanczos3: {}ms {}x{} -> {}x{}", kMattingTag, step.count(),
             photo.width, photo.height, size.width, size.height);
    photo = std::move(smaller);
  }
  step = StageMs();
  auto cutout = run_portrait_matting(**model, to_decoded_image(std::move(photo)));
  if (!cutout) return cutout;
  log_info(kMattingServiceLog, "{} preview process_image(ONNX): {}ms {}x{}", kMattingTag, step.count(), cutout->width,
           cutout->height);
  return cutout;
}

// The composed image for the output's format; the name is refused before any work.
std::expected<bool, EngineError> wants_jpeg(const std::string& output_path, const bridge::MattingBackground& bg) {
  const std::string extension = lowercase_extension(output_path);
  // JPEG has no alpha channel, so the kind of background decides the format and the extension must
  // agree with it.
  if (resolve_background(bg, false).kind != BackgroundKind::transparent) {
    if (extension != ".jpg" && extension != ".jpeg") return std::unexpected(matting_failure("带背景时请使用 .jpg 扩展名"));
    return true;
  }
  // A name without an extension is accepted here and written as PNG, while the branch above
  // refuses it.
  if (!extension.empty() && extension != ".png") return std::unexpected(matting_failure("无背景时请使用 .png 扩展名"));
  return false;
}

// `jpeg` must be the answer of wants_jpeg for the same request, otherwise the bytes would not
// match the file name. In both formats the crop is applied to the composed picture, not to the
// bare cut-out.
std::expected<std::vector<uint8_t>, EngineError> export_bytes(const Rgba8Image& cutout, const MattingExportRequest& request,
                                                              bool jpeg) {
  const CompositionParams& params = request.params;
  if (jpeg) {
    const Rgb8Image composed = crop_to_params(
        compose_on_background(cutout, resolve_background(params.background, false), params), params.crop);
    // Quality above 100 is lowered to 100; smaller values pass unchanged.
    auto bytes = encode_jpeg_turbo(composed, 0, static_cast<float>(std::min(request.jpeg_quality, 100u)));
    // Leaves with either the encoder's error or finished bytes that need no density. Otherwise the
    // density is set in the encoded bytes, without a second encoding.
    if (!bytes || !request.dpi) return bytes;
    if (auto stated = set_jfif_density(*bytes, sheet_dpi(*request.dpi)); !stated) return std::unexpected(stated.error());
    return bytes;
  }
  Rgba8Image composed = crop_to_params(compose_rgba(cutout, params), params.crop);
  std::optional<PrintResolution> resolution;
  if (request.dpi) {
    const double dpi = sheet_dpi(*request.dpi);
    resolution = PrintResolution{dpi, dpi, ResolutionUnit::Inch};
  }
  return encode_png(DecodedImage{composed.width, composed.height, PixelLayout::RGBA8, std::move(composed.pixels)},
                    resolution);
}

}  // namespace

// A hit returns before the model is looked up, so it is answered even when no model is loaded. A
// failed matting stores nothing.
std::expected<std::vector<uint8_t>, EngineError> matting_preview(const MattingPreviewRequest& request) {
  const StageMs call;
  // An absent limit is looked up and stored under 0.
  const uint32_t limit = request.max_side.value_or(0);
  if (auto cached = matting_preview_cache().find(request.input_path, limit)) {
    log_info(kMattingServiceLog, "{} preview 缓存命中 path={} max_dim={}", kMattingTag, request.input_path, limit);
    return finish_preview(std::move(*cached), request, call, true);
  }
  auto cutout = matte_for_preview(request);
  if (!cutout) return std::unexpected(std::move(cutout.error()));
  // Must come before finish_preview, which moves the cut-out away.
  matting_preview_cache().store(request.input_path, limit, *cutout);
  std::vector<uint8_t> bytes = finish_preview(std::move(*cutout), request, call, false);
  log_info(kMattingServiceLog, "{} preview 总耗时: {}ms path={}", kMattingTag, call.count(), request.input_path);
  release_cached_memory();
  return bytes;
}

// Composes the pixels as given, without post-processing, so an edge adjustment already in them is
// not applied twice.
std::expected<std::vector<uint8_t>, EngineError> composite_preview_from_rgba(const std::vector<uint8_t>& rgba,
                                                                             uint32_t width, uint32_t height,
                                                                             const CompositionParams& params) {
  // Two 32-bit sides multiplied in 64 bits cannot overflow. The pixel limit is tested before the
  // count is multiplied by 4 for the length: 2 × 3 pixels need exactly 24 bytes.
  const uint64_t pixels = uint64_t{width} * height;
  if (pixels > kMaxRgbaPixels) return std::unexpected(matting_failure("预览尺寸无效"));
  if (rgba.size() != pixels * 4) {
    return std::unexpected(matting_failure(fmt::format("RGBA 长度不匹配: 期望 {} 实际 {}", pixels * 4, rgba.size())));
  }
  return build_preview_bytes(Rgba8Image{width, height, rgba}, params);
}

// Cheap refusals come first: a missing model or a wrong extension ends the job before the photo is
// opened. The output is touched only once all bytes are encoded, so an earlier failure leaves the
// path as it was.
std::expected<std::string, EngineError> matting_export(const MattingExportRequest& request,
                                                       const MattingMemory& memory) {
  const auto model = loaded_matting_model();
  if (!model) return std::unexpected(model.error());
  const auto jpeg = wants_jpeg(request.output_path, request.params.background);
  if (!jpeg) return std::unexpected(jpeg.error());
  const auto cutout = matte_photo_file(**model, request.input_path, request.edge_adjust, memory);
  if (!cutout) return std::unexpected(cutout.error());
  const auto bytes = export_bytes(*cutout, request, *jpeg);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto written = write_matting_file(request.output_path, *bytes); !written) {
    return std::unexpected(std::move(written.error()));
  }
  release_cached_memory();
  log_info(kMattingServiceLog, "人像抠图完成: {} -> {}", request.input_path, request.output_path);
  return std::string(kMattingCompleted);
}

}  // namespace engine
