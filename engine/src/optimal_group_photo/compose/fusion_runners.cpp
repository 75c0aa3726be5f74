/*
 * Turns a batch of ops into one finished image or a list of layers. The pixel count of the working
 * image decides how many ops run at once, and each op reads that unchanged image instead of the
 * output, which is what lets them run in parallel. Pasting is done by the calling thread in op
 * order, so overlapping faces stack the same way at any worker count. fuse_preview and fuse_export
 * fill a RunnerSetup and share run_fusion, while fuse_face_layers takes its image as given and
 * stops before pasting. One failed op fails the whole batch.
 */
#include "optimal_group_photo/compose/fusion_runners.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "image/image_dimensions.h"
#include "live_portrait/export_base.h"
#include "live_portrait/lp_runners.h"
#include "runtime/logging.h"

namespace engine {

namespace {

using RunnerClock = std::chrono::steady_clock;

// Whole milliseconds, cut off rather than rounded: 1.9 ms counts as 1. The clock is steady, so the
// difference is not negative and the cast cannot wrap.
uint64_t runner_ms_since(RunnerClock::time_point start) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(RunnerClock::now() - start).count());
}

// Filled by position in three places, so moving or inserting a field means changing each of them.
// It holds references and a span into the request and must not outlive it. on_finished is called
// without a test and must hold a function.
struct RunnerSetup {
  const Rgb8Image& image;
  std::span<const OgpReplaceOp> ops;
  const std::string& base_path;
  std::optional<uint32_t> max_side;
  std::optional<std::pair<float, float>> scale;
  bool use_cache = false;
  bool paste_each_serial_op = false;  // the export frees each layer before the next op
  std::string_view label;
  FusionBudgetLimits limits;
  std::function<void(size_t finished)> on_finished;  // called once per finished op, one call at a time
  DonorPhotos* donors = nullptr;
  std::optional<uint64_t> underlay_key = std::nullopt;
};

struct RunnerTimes {
  uint64_t scale_ms = 0, prep_ms = 0, layer_ms = 0, blend_ms = 0;
};

// width and height are those of the scaled working image, not of the image in the setup.
struct RunnerOutcome {
  Rgb8Image output;
  uint32_t width = 0, height = 0;
  uint32_t workers = 0;
  RunnerTimes times;
};

// Returns the layers in op order, whatever order the ops finish in. An op that fails does not stop
// the others; errors are looked at after all have run.
std::expected<std::vector<FusedFaceLayer>, EngineError> fuse_layers_in_parallel(const RunnerSetup& setup,
                                                                                const ReplaceOpInput& input,
                                                                                const ReplaceOpFusion& fusion,
                                                                                uint32_t workers) {
  // One slot per op, and each task writes only its own index, so the vector needs no lock. The
  // optional is there because a slot is empty until its op has run.
  std::vector<std::optional<std::expected<FusedFaceLayer, EngineError>>> layers(setup.ops.size());
  std::atomic<size_t> finished{0};
  std::mutex progress_lock;
  const auto run = [&] {
    tbb::parallel_for(size_t{0}, setup.ops.size(), [&](size_t i) {
      layers[i] = apply_replace_op(setup.ops[i], input, fusion);
      // A failed op is not counted as finished and reports no progress.
      if (!*layers[i]) return;
      const size_t done = ++finished;
      // Keeps the callback to one call at a time, so the callers' progress code needs no locking
      // of its own.
      const std::lock_guard lock(progress_lock);
      setup.on_finished(done);
    });
  };
  // The arena caps the loop at two threads, the calling one included. With workers at 0 the loop
  // runs in the arena the caller is already in.
  if (workers == 2) {
    tbb::task_arena arena(2);
    arena.execute(run);
  } else {
    run();
  }
  std::vector<FusedFaceLayer> out;
  out.reserve(layers.size());
  for (auto& layer : layers) {
    // Slots are read by index, so with ops 1 and 3 failing it is the error of op 1 that is
    // returned, regardless of timing.
    if (!*layer) return std::unexpected(std::move(layer->error()));
    out.push_back(std::move(**layer));
  }
  return out;
}

// The patch is pasted against the untouched reference, while the output may already carry earlier
// faces.
void paste_layer(Rgb8Image& output, const Rgb8Image& reference, const FusedFaceLayer& layer) {
  paste_roi_patch(output, layer.patch, reference, layer.roi, layer.alpha);
}

// Scales the image, fuses the ops with the budget that size allows, then pastes. Each phase is
// timed into the outcome for the stage log.
std::expected<RunnerOutcome, EngineError> run_fusion(const RunnerSetup& setup, const ReplaceOpFusion& fusion) {
  ExportBase base = prepare_export_base(setup.image, setup.max_side, setup.scale);
  RunnerOutcome out;
  out.times.scale_ms = base.cost_ms;
  out.width = base.image.width;
  out.height = base.image.height;
  // Widened before multiplying, since the product of two 32-bit sides can exceed 32 bits.
  const uint64_t pixels = uint64_t{out.width} * out.height;
  // This branch only writes a log line; use_cache goes into the input unchanged.
  if (setup.use_cache && pixels > kLayerCacheMaxPixels) {
    log_info(kLpLogModule, "[ogp] 底图 {}x{}：多人融合不缓存整图融合层，每脸仅保留贴回 ROI 小图，避免内存随人脸数线性爆炸",
             out.width, out.height);
  }
  auto start = RunnerClock::now();
  const Rgb8Image& reference = base.image;
  // The output must be a separate copy: the ops go on reading the reference while faces are pasted
  // into the output.
  out.output = copy_rgb8(reference);
  // Used when the setup brings no donors, so ops of this batch can still share a decode. The input
  // keeps a pointer to it, so it has to live until the last op is done.
  DonorPhotos batch_donors;
  const ReplaceOpInput input{reference,       setup.base_path,
                             base.scale_x,    base.scale_y,
                             file_mtime_key(setup.base_path), setup.use_cache,
                             setup.donors ? setup.donors : &batch_donors, setup.underlay_key};
  out.times.prep_ms = runner_ms_since(start);
  out.workers = fusion_workers_for(pixels, setup.limits);
  log_ogp_stage(out.width, out.height, out.workers, setup.label);
  start = RunnerClock::now();
  std::vector<FusedFaceLayer> layers;
  if (out.workers == 1) {
    for (size_t i = 0; i < setup.ops.size(); ++i) {
      auto layer = apply_replace_op(setup.ops[i], input, fusion);
      if (!layer) return std::unexpected(std::move(layer.error()));
      setup.on_finished(i + 1);
      // Pasting at once frees the layer before the next op starts, so a huge export holds one
      // layer at a time. The next op is unaffected because it reads the reference.
      if (setup.paste_each_serial_op) {
        paste_layer(out.output, reference, *layer);
      } else {
        layers.push_back(std::move(*layer));
      }
    }
  } else {
    auto fused = fuse_layers_in_parallel(setup, input, fusion, out.workers);
    if (!fused) return std::unexpected(std::move(fused.error()));
    layers = std::move(*fused);
  }
  out.times.layer_ms = runner_ms_since(start);
  start = RunnerClock::now();
  // Op order decides overlaps: a later face covers an earlier one. The list is empty here when the
  // layers were pasted along with their ops.
  for (const FusedFaceLayer& layer : layers) paste_layer(out.output, reference, layer);
  // Pasted with their ops in that mode: the time is in layer_ms.
  out.times.blend_ms = setup.paste_each_serial_op && out.workers == 1 ? 0 : runner_ms_since(start);
  return out;
}

// Fails only when the dimensions of the photo cannot be read; a size that gives no usable quotient
// comes back as a value holding none.
std::expected<std::optional<std::pair<float, float>>, EngineError> export_image_scale(const Rgb8Image& image,
                                                                                      const std::string& base_path) {
  auto full = read_image_dimensions(base_path);
  if (!full) return std::unexpected(std::move(full.error()));
  return image_scale_over_photo(image, *full);
}

void log_runner_stages(const RunnerTimes& t, size_t ops) {
  log_info(kLpLogModule, "[ogp] fuse_preview_stages scale_ms={} prep_ms={} layer_ms={} blend_ms={} ops={}",
           t.scale_ms, t.prep_ms, t.layer_ms, t.blend_ms, ops);
}

}  // namespace

// A 2000x1500 image of a 4000x3000 photo gives 0.5 and 0.5. The axes are computed separately and
// may differ slightly after rounding to whole pixels.
std::optional<std::pair<float, float>> image_scale_over_photo(const Rgb8Image& image, const ImageDimensions& photo) {
  if (photo.width == 0 || photo.height == 0) return std::nullopt;
  const float sx = float(image.width) / float(photo.width);
  const float sy = float(image.height) / float(photo.height);
  // An image side of zero gives a quotient of 0 and is turned away here.
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return std::nullopt;
  return std::pair{sx, sy};
}

// Both limits are inclusive. With the defaults 10000x8000 is exactly 80 million and gives 0,
// 12000x10000 gives 2 and 20000x10000 gives 1.
uint32_t fusion_workers_for(uint64_t pixels, const FusionBudgetLimits& limits) {
  if (pixels <= limits.shared_pool_max_pixels) return 0;
  if (pixels <= limits.two_threads_max_pixels) return 2;
  return 1;
}

void log_ogp_stage(uint32_t width, uint32_t height, uint32_t workers, std::string_view label) {
  const double mpx = double(width) * double(height) / 1e6;
  // Only the unrestricted case is logged at debug level; a reduced budget is logged as info.
  if (workers == 0) {
    log_debug(kLpLogModule, "[ogp] {} {}x{} ({:.1f}Mpx)：全并行融合", label, width, height, mpx);
  } else if (workers == 1) {
    log_info(kLpLogModule, "[ogp] {} {}x{} ({:.1f}Mpx)：逐脸串行融合（极大图控内存）", label, width, height, mpx);
  } else {
    log_info(kLpLogModule, "[ogp] {} {}x{} ({:.1f}Mpx)：限 {} 线程融合（大图；LP ONNX 仍单会话串行）", label, width,
             height, mpx, workers);
  }
}

// Works on the image as handed in, without scaling or copying it, so the layers' rectangles refer
// to its pixels. The serial path keeps its layers too, since they are the result.
std::expected<std::vector<FusedFaceLayer>, EngineError> fuse_face_layers(const FaceLayersRequest& request,
                                                                         const ReplaceOpFusion& fusion) {
  // Wraps the optional callback, because the runner calls on_finished unconditionally and an empty
  // std::function would throw.
  const auto on_finished = [&](size_t finished) {
    if (request.on_finished) request.on_finished(finished);
  };
  const RunnerSetup setup{request.image, request.ops, request.base_path, std::nullopt,
                          std::pair{request.scale_x, request.scale_y}, false, false, "fuse_face_layers",
                          request.limits, on_finished, request.donors};
  DonorPhotos batch_donors;
  const ReplaceOpInput input{request.image, request.base_path, request.scale_x, request.scale_y,
                             file_mtime_key(request.base_path), false, request.donors ? request.donors : &batch_donors};
  const uint32_t workers = fusion_workers_for(uint64_t{request.image.width} * request.image.height, request.limits);
  log_ogp_stage(request.image.width, request.image.height, workers, setup.label);
  if (workers != 1) return fuse_layers_in_parallel(setup, input, fusion, workers);
  std::vector<FusedFaceLayer> layers;
  for (size_t i = 0; i < request.ops.size(); ++i) {
    auto layer = apply_replace_op(request.ops[i], input, fusion);
    if (!layer) return std::unexpected(std::move(layer.error()));
    on_finished(i + 1);
    layers.push_back(std::move(*layer));
  }
  return layers;
}

std::expected<Rgb8Image, EngineError> fuse_preview(const FusePreviewRequest& request,
                                                   const ReplaceOpFusion& fusion) {
  const size_t count = request.ops.size();
  // A max_side of 0 means no cap.
  const auto max_side = request.max_side > 0 ? std::optional(request.max_side) : std::nullopt;
  RunnerSetup setup{request.image, request.ops, request.base_path, max_side, request.scale, true, false,
                    "fuse_preview", request.limits, [&](size_t finished) {
                      // The text counts over the whole composition and the fraction over this
                      // batch: with ops_done 2, total_ops 5 and a batch of 2, the first face reads
                      // 3/5 at 0.45. count cannot be 0 here, as the callback runs only after an
                      // op.
                      if (!request.progress) return;
                      request.progress(fmt::format("正在处理第{}/{}个人脸", request.ops_done + finished,
                                                   request.total_ops),
                                       0.05f + 0.8f * float(finished) / float(count));
                    },
                    nullptr, request.underlay_key};
  auto out = run_fusion(setup, fusion);
  if (!out) return std::unexpected(std::move(out.error()));
  log_info(kLpLogModule, "[ogp] fuse_preview ops={} scaled_base={}x{} cache_enabled={} fusion_workers={}", count,
           out->width, out->height, uint64_t{out->width} * out->height <= kLayerCacheMaxPixels, out->workers);
  log_runner_stages(out->times, count);
  return std::move(out->output);
}

std::expected<Rgb8Image, EngineError> fuse_export(const FuseExportRequest& request, const ReplaceOpFusion& fusion) {
  // A scale in the request wins. Otherwise it is worked out from the photo file, and a failed read
  // ends the export before any fusion.
  std::expected<std::optional<std::pair<float, float>>, EngineError> scale = request.scale;
  if (!request.scale) scale = export_image_scale(request.image, request.base_path);
  if (!scale) return std::unexpected(std::move(scale.error()));
  const size_t count = request.ops.size();
  RunnerSetup setup{request.image, request.ops, request.base_path, std::nullopt, *scale, false, true,
                    "fuse_export", request.limits, [&](size_t finished) {
                      // Runs up to 0.87 at the last op, leaving room for the 0.91 sent once the
                      // layers are pasted.
                      if (request.progress) request.progress("", 0.02f + 0.85f * float(finished) / float(count));
                    },
                    request.donors};
  auto out = run_fusion(setup, fusion);
  if (!out) return std::unexpected(std::move(out.error()));
  if (request.progress) request.progress("", 0.91f);
  log_info(kLpLogModule, "[ogp] fuse_export ops={} scaled_base={}x{} layer_cache_off fusion_workers={}", count,
           out->width, out->height, out->workers);
  log_runner_stages(out->times, count);
  return std::move(out->output);
}

}  // namespace engine
