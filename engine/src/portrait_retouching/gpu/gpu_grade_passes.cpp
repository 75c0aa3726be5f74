/*
 * Grades an image already on the GPU by recording compute passes that alternate between two
 * buffers of three floats a pixel. `grade_stages` turns the parameters into switches that both the
 * pipeline check and the pass sequence read, so a stage is checked and run under the same
 * condition. The base passes are submitted and waited for first, then the two noise stages one at
 * a time, while sharpening, grain and the lens corrections go out with the read-back. The working
 * buffers come from a pool and go back to it only after a successful read-back.
 */
#include "portrait_retouching/gpu/gpu_grade_passes.h"

#include <bit>
#include <chrono>
#include <cmath>

#include "gpu/buffer_pool.h"
#include "gpu/gpu_device.h"
#include "gpu/pipeline_set.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/gpu/gpu_detail_passes.h"
#include "portrait_retouching/gpu/gpu_lens_passes.h"
#include "portrait_retouching/gpu/gpu_shadows_highlights.h"
#include "portrait_retouching/gpu/gpu_grade_timing.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// The amounts compared with this must exceed it, so zero, tiny and negative values, and NaN too,
// leave their stage off.
constexpr float kStageOn = 1e-5f;

// The ping-pong pair and staging buffer for n pixels: pooled ones of this device first (the last two of
// the list), the rest created. Further pooled buffers are dropped with the call.
struct GradeBuffers {
  // `a` starts as the current image and `b` as the spare; after that the recorder's swaps decide
  // which one holds the picture.
  SharedGpuBuffer a;
  SharedGpuBuffer b;
  SharedGpuBuffer staging;
};

GradeBuffers take_grade_buffers(const GpuComputeContext& context, uint32_t pixels) {
  PooledBuffers pooled = buffer_pool_take(pixels);
  // The pool may still hold buffers made on another device, which cannot be bound on this one, so
  // they are dropped before any is picked.
  std::erase_if(pooled.buffers, [&](const SharedGpuBuffer& buffer) { return !buffer->made_on(*context.device); });
  const uint64_t bytes = uint64_t{pixels} * 12;
  // Takes from the back of the list while it lasts, then creates. With one usable pooled buffer,
  // `a` is that one and `b` is new.
  const auto next = [&]() {
    if (pooled.buffers.empty()) return GpuBuffer::create(*context.device, bytes, GpuBufferKind::resident_pixels);
    SharedGpuBuffer buffer = std::move(pooled.buffers.back());
    pooled.buffers.pop_back();
    return buffer;
  };
  GradeBuffers out{next(), next(), std::move(pooled.staging)};
  // A pooled staging buffer is kept only if it belongs to this device and can hold the whole
  // image; a larger one is fine because only `bytes` are copied into it.
  if (out.staging && (!out.staging->made_on(*context.device) || out.staging->size() < bytes)) out.staging.reset();
  if (!out.staging) out.staging = GpuBuffer::create(*context.device, bytes, GpuBufferKind::staging, "pipe_staging");
  return out;
}

}  // namespace

GradeStages grade_stages(const RetouchParams& p) {
  return {
      .shadows_highlights = grading_active(p.highlights) || grading_active(p.shadows),
      .clarity = grading_active(p.clarity),
      .noise_reduction = p.noise_reduction > kStageOn,
      .colour_noise = p.color_noise_reduction > kStageOn,
      .sharpen = p.sharpen_amount > kStageOn,
      .grain = p.grain_amount > kStageOn,
  };
}

// Returns nothing when the chain can run. The group tests follow what the stages share: both noise
// stages and sharpening need the `clarity` group as well as `detail`, while clarity alone needs
// only its own.
std::optional<std::string> missing_grade_pipelines(const GpuComputeContext& context, const RetouchParams& params) {
  if (!context.has_slot("color_grade")) return "color_grade 不可用";
  const GradeStages s = grade_stages(params);
  if ((s.clarity || s.noise_reduction || s.sharpen || s.colour_noise) && !context.has_slot("clarity"))
    return "clarity 不可用";
  if ((s.noise_reduction || s.colour_noise || s.sharpen) && !context.has_slot("detail")) return "detail 不可用";
  if (!context.pipelines) return "color_grade 不可用";
  return missing_lens_pipeline(*context.pipelines, params);
}

// Every early return drops the working buffers instead of pooling them. The recorder refers to the
// context's device and pipelines, so the context must outlive this call.
std::expected<WorkingRgb, std::string> gpu_grade_passes(const GpuComputeContext& context, SharedGpuBuffer image,
                                                        SharedGpuBuffer block, SharedGpuBuffer curves,
                                                        const RetouchParams& params, uint32_t width, uint32_t height) {
  if (auto missing = missing_grade_pipelines(context, params)) return std::unexpected(std::move(*missing));
  const GradeStages stages = grade_stages(params);
  auto start = std::chrono::steady_clock::now();
  const uint32_t pixels = width * height;
  GradeBuffers buffers = take_grade_buffers(context, pixels);
  GradeRecorder r(*context.device, *context.pipelines, width, height, buffers.a, buffers.b);
  log_info(kColorGradingLogModule, "[GPU pipe] upload+prep: {} ms", grade_ms_since(start));

  // Part 1 reads the uploaded image and writes straight into the current buffer, so no swap
  // follows. With no optional stage, part 1 writes `a`, part 2a writes `b`, part 2b writes `a`,
  // and `a` goes on to the read-back.
  r.recording().dispatch(r.pipeline("color_grade_part1"), {image, r.current(), block}, pixels);
  if (stages.shadows_highlights) {
    if (auto done = record_shadows_highlights(r, params); !done) return std::unexpected(std::move(done.error()));
  }
  const auto encode_start = std::chrono::steady_clock::now();
  r.recording().dispatch(r.pipeline("color_grade_part2a"), {r.current(), r.spare(), block, curves}, pixels);
  r.swap();
  // Clarity sits between the two halves of part 2: it works on the output of 2a, and 2b then reads
  // its result.
  if (stages.clarity) record_clarity(r, gpu_clarity_values(width, height, params));
  r.recording().dispatch(r.pipeline("color_grade_part2b"), {r.current(), r.spare(), block}, pixels);
  r.swap();
  // Waiting here means that no pending pass still uses the uploaded image, the block or the
  // curves, so the three can be released before the later stages allocate more. Part 2b is the
  // last pass to read the block.
  if (auto done = r.submit_and_wait(); !done) return std::unexpected(std::move(done.error()));
  image.reset();
  block.reset();
  curves.reset();
  if (stages.noise_reduction) {
    // Submitted and waited for on its own, as is the colour noise stage below, so the work and
    // buffers of one stage are finished before the next is recorded.
    record_noise_reduction(r, gpu_noise_reduction_values(params));
    if (auto done = r.submit_and_wait(); !done) return std::unexpected(std::move(done.error()));
  }
  if (stages.colour_noise) {
    record_colour_noise(r, gpu_colour_noise_values(params));
    if (auto done = r.submit_and_wait(); !done) return std::unexpected(std::move(done.error()));
  }
  // Sharpening, grain and the lens passes are only recorded here; `read_current` submits them
  // together with the copy to staging.
  if (stages.sharpen) record_sharpen(r, gpu_sharpen_values(params));
  if (stages.grain) {
    // The grain amount travels as raw float bits in the third word; the fourth is unused padding.
    const auto words = grade_uniform_words(width, height, std::bit_cast<uint32_t>(params.grain_amount), 0);
    r.recording().dispatch(r.pipeline("color_grade_grain"), {r.current(), r.spare(), r.uniform(words, "grain_u")},
                           pixels);
    r.swap();
  }
  record_lens_passes(r, params);
  // The encode figure also contains the device waits made since `encode_start`, not just recording
  // time.
  log_info(kColorGradingLogModule, "[GPU pipe] encode: {} ms (SH={} clarity={} NR={} CNR={} sharp={} grain={})",
           grade_ms_since(encode_start), stages.shadows_highlights, stages.clarity, stages.noise_reduction,
           stages.colour_noise, stages.sharpen, stages.grain);
  start = std::chrono::steady_clock::now();
  auto graded = r.read_current(buffers.staging);
  if (!graded) return std::unexpected(std::move(graded.error()));
  // The recording waits for the device inside its read-back, so the submit figure includes the wait.
  log_info(kColorGradingLogModule, "[GPU pipe] submit: {} ms | poll: {} ms | unpack: {} ms", grade_ms_since(start), 0, 0);
  // By now the device has finished with these buffers, so another call may take them. Their order
  // depends on how many swaps ran, which does not matter because the next chain overwrites both.
  buffer_pool_return(pixels, {r.current(), r.spare()}, buffers.staging);
  return graded;
}

}  // namespace engine
