// The AI body flow on the GPU as one submission: the model flow mapped onto the photo and, with slimming
// centres, their gather, its smoothing and the sum, with only the final field read back.
#include <array>
#include <bit>
#include <chrono>

#include <fmt/format.h>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "portrait_retouching/gpu/gpu_extra_flow_pass.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using ChainClock = std::chrono::steady_clock;

// The cast drops the fraction, so 1.9 ms is reported as 1 and the logged parts can add up to less
// than the logged total.
int64_t chain_ms(ChainClock::time_point from, ChainClock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Every extent must be nonzero and the model flow must hold exactly two values for each cell of
// the square model grid; a shorter or longer flow is refused. The two ROI pads are not tested, so
// zero pads pass. The braced `std::size_t` makes the whole product run in that type.
bool precompute_fits_shader(const FbbrPrecompute& p) {
  return p.roi_width > 0 && p.roi_height > 0 && p.paded_roi_w > 0 && p.paded_roi_h > 0 && p.img_w > 0 &&
         p.img_h > 0 && p.flow.size() == std::size_t{kBodyFlowSide} * kBodyFlowSide * 2;
}

// Packs the uniform as sixteen 32-bit words that the shader reads by position, so the order here
// and the shader's layout must change together. The two scales are floats carried bit for bit, not
// converted to integers. With `ai` 0.5 and a padded width of 400, `scale_x` is 0.5 × 400 × 0.2 =
// 40. A third of the ROI is rounded down but kept at 1 or more: 300 gives 100, while 2 would give
// 0 and becomes 1.
std::array<uint32_t, 16> fused_params(const FbbrPrecompute& p, float ai) {
  const float scale_x = ai * static_cast<float>(p.paded_roi_w) * 0.2f;
  const float scale_y = ai * static_cast<float>(p.paded_roi_h) * 0.2f;
  return {p.img_w,
          p.img_h,
          p.roi_left,
          p.roi_top,
          p.roi_width,
          p.roi_height,
          p.roi_width_pad,
          p.roi_height_pad,
          p.paded_roi_w,
          p.paded_roi_h,
          std::max(p.roi_width / 3, 1u),
          std::max(p.roi_height / 3, 1u),
          std::bit_cast<uint32_t>(scale_x),
          std::bit_cast<uint32_t>(scale_y),
          0,
          p.img_h};
}

// The extra passes' pipelines in the order they are checked; any missing one fails the chain.
struct ExtraPipelines {
  // The three pointers are borrowed, not owned, and stay null until `require_extra_pipelines` has
  // filled them. `record_extra_passes` dereferences all three, so it may only run after that call
  // has succeeded.
  const CompiledPipeline* gather = nullptr;
  const CompiledPipeline* smooth = nullptr;
  const CompiledPipeline* add = nullptr;
};

std::expected<ExtraPipelines, std::string> require_extra_pipelines(const GpuComputeContext& context) {
  ExtraPipelines out;
  // Pairs each label with the address of the field it fills, so a new pass needs both a field and
  // an entry here. The first missing pipeline ends the loop with its own error, and the partly
  // filled struct is discarded.
  for (auto [label, slot] : {std::pair{"extra_flow_gather", &out.gather}, std::pair{"flow_smooth", &out.smooth},
                             std::pair{"flow_add", &out.add}}) {
    auto pipeline = require_pipeline(context, label);
    if (!pipeline) return std::unexpected(std::move(pipeline.error()));
    *slot = *pipeline;
  }
  return out;
}

// Records passes 2 to 4 (gather, smoothing, sum into `final_flow`) behind the AI flow.
void record_extra_passes(GpuRecording& recording, GpuDevice& device, const ExtraPipelines& pipelines,
                         std::span<const Center> centres, const FloatGrid* protect, const FbbrPrecompute& p,
                         const SharedGpuBuffer& ai_flow, const SharedGpuBuffer& final_flow) {
  // Two floats a pixel make 8 bytes. The product is widened to 64 bits before multiplying, and the
  // size has to match that of the AI flow and the final field, because the sum walks all of them
  // with one index range.
  const uint64_t bytes = uint64_t{p.img_w} * p.img_h * 8;
  auto extra = GpuBuffer::create(device, bytes, GpuBufferKind::output_storage, "bp_extra");
  auto smooth = GpuBuffer::create(device, bytes, GpuBufferKind::output_storage, "bp_smooth");
  record_extra_flow_gather(recording, *pipelines.gather, centres, protect, p.img_w, p.img_h, extra,
                           {"bp_centers", "bp_mask", "bp_mask_dummy", "bp_efp"});
  const std::array<uint32_t, 2> smooth_params{p.img_w, p.img_h};
  auto fsp = recording.upload_new(std::as_bytes(std::span(smooth_params)), GpuBufferKind::uniform, "bp_fsp");
  // Smoothing reads `extra` and writes a separate buffer, so no pixel's input is overwritten while
  // other pixels may still need it.
  recording.dispatch(*pipelines.smooth, {extra, smooth, fsp}, p.img_w * p.img_h);
  // The sum runs once per float rather than once per pixel, since both components are added alike.
  // A 100×50 photo gives 10,000 invocations here against 5,000 for the smoothing.
  const uint32_t total = p.img_w * p.img_h * 2;
  const std::array<uint32_t, 4> add_params{total, 0, 0, 0};
  auto fap = recording.upload_new(std::as_bytes(std::span(add_params)), GpuBufferKind::uniform, "bp_fap");
  recording.dispatch(*pipelines.add, {ai_flow, smooth, final_flow, fap}, total);
}

// Looks up the pipelines and tests the buffer size before anything is recorded, so these refusals
// cost no GPU work. The model flow is then mapped to photo size, the optional passes are recorded
// behind it, and a single submission ends with the read-back.
std::expected<DenseFlow, std::string> run_fused_chain(const GpuComputeContext& context, const FbbrPrecompute& p,
                                                      std::span<const Center> centres, float ai,
                                                      const FloatGrid* protect) {
  auto fused = require_pipeline(context, "fused_body_flow");
  if (!fused) return std::unexpected(std::move(fused.error()));
  const uint64_t bytes = uint64_t{p.img_w} * p.img_h * 8;
  const uint64_t limit = context.storage_limit();
  // A 4000×3000 photo needs 96,000,000 bytes, shown as 91MB. The shifts round down, so a flow just
  // above the limit can produce a message with two equal figures.
  if (bytes > limit)
    return std::unexpected(
        fmt::format("body_flow_pipeline: flow buffer {}MB > limit {}MB", bytes >> 20, limit >> 20));
  // Without centres the extra pipelines are not even looked up, so the AI flow alone still runs on
  // a context that lacks them.
  const bool extra = !centres.empty();
  ExtraPipelines pipelines;
  if (extra) {
    auto found = require_extra_pipelines(context);
    if (!found) return std::unexpected(std::move(found.error()));
    pipelines = *found;
  }
  gpu_test_fault_point("fused_body_flow");
  const auto start = ChainClock::now();
  GpuDevice& device = *context.device;
  GpuRecording recording(device);
  auto src = recording.upload_new(std::as_bytes(std::span(p.flow)), GpuBufferKind::input_storage, "bp_src");
  auto ai_flow = GpuBuffer::create(device, bytes, GpuBufferKind::output_storage, "bp_ai");
  // With no extra passes both names refer to the same buffer, so the read-back below takes the AI
  // flow directly. With them the sum needs its own target, because it reads `ai_flow` while
  // writing.
  auto final_flow = extra ? GpuBuffer::create(device, bytes, GpuBufferKind::output_storage, "bp_final") : ai_flow;
  const auto alloc = ChainClock::now();
  const auto params = fused_params(p, ai);
  auto fp = recording.upload_new(std::as_bytes(std::span(params)), GpuBufferKind::uniform, "bp_fp");
  recording.dispatch(**fused, {src, ai_flow, fp}, p.img_w * p.img_h);
  // Must stay behind the AI dispatch, since the sum reads what that dispatch writes into
  // `ai_flow`.
  if (extra) record_extra_passes(recording, device, pipelines, centres, protect, p, ai_flow, final_flow);
  const auto encode = ChainClock::now();
  const SharedGpuBuffer staging = recording.stage_for_reading(final_flow, bytes, "bp_staging");
  auto values = recording.submit_and_read(staging);
  if (!values) return std::unexpected(std::move(values.error()));
  const auto poll = ChainClock::now();
  // The alloc figure includes the upload of the model flow, and the poll figure covers staging,
  // submission, waiting and reading back.
  log_info(kRetouchLogModule, "[body_flow_pipeline] alloc={}ms, encode={}ms, poll={}ms, total={}ms",
           chain_ms(start, alloc), chain_ms(alloc, encode), chain_ms(encode, poll), chain_ms(start, ChainClock::now()));
  log_info(kRetouchLogModule, "[fbbr] GPU 链式管线完成: {}×{}, extra={}", p.img_w, p.img_h, extra);
  return DenseFlow{std::move(*values), p.img_w, p.img_h};
}

}  // namespace

// Tests the input before entering the GPU context, so unusable data fails without touching the
// device. The protection mask is read only by the gather of the centres, so its size matters, and
// is tested, only when there are centres.
std::expected<DenseFlow, std::string> gpu_fused_body_flow_passes(const FbbrPrecompute& precompute,
                                                                 std::span<const Center> centres, float ai,
                                                                 const FloatGrid* protect) {
  // Nothing reaches the shaders that they would read past.
  if (!precompute_fits_shader(precompute)) return std::unexpected(std::string("body_flow_pipeline: 模型光流不可用"));
  if (!centres.empty() && !protect_fits_flow(protect, precompute.img_w, precompute.img_h))
    return std::unexpected(std::string("body_flow_pipeline: 保护遮罩尺寸不符"));
  return with_gpu_context([&](const GpuComputeContext& context) {
    return run_fused_chain(context, precompute, centres, ai, protect);
  });
}

}  // namespace engine
