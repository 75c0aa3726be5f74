/*
 * Replays a list of steps on a photo and delivers the result as packed pixels in a job slot or as
 * a JPEG. walk_fusion_timeline owns the canvas: it gathers replacements into batches for a runner
 * and blends patches between them, so each batch or patch works on the result of the earlier ones.
 * The preview and full compositions differ in the base they decode and in the runner they supply;
 * the full one shares its donor photos across batches. The progress entry points add the engine's
 * own fusion and the storing or saving.
 */
#include "optimal_group_photo/compose/fusion_timeline.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "image/image_dimensions.h"
#include "image/open_image.h"
#include "live_portrait/group_photo_result_slots.h"
#include "live_portrait/lp_runners.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_ai_repaint/ai_patch_place.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/compose/fusion_runners.h"
#include "optimal_group_photo/export_jpeg.h"
#include "optimal_group_photo/preview_base.h"
#include "runtime/logging.h"
#include "runtime/progress_items.h"

namespace engine {

namespace {

constexpr std::string_view kPreviewBatchStoreLockError = "preview batch lock failed";

// Gives none and a cause when the file cannot be read. An empty file is no failure here: it gives
// an empty vector.
std::optional<std::vector<uint8_t>> read_timeline_patch(const std::string& path, std::string& cause) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    cause = "cannot open file";
    return std::nullopt;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    cause = "read failed";
    return std::nullopt;
  }
  return bytes;
}

// The canvas after the patch, or the canvas as it was when the patch file cannot be read.
std::expected<std::optional<Rgb8Image>, EngineError> apply_timeline_patch(std::optional<Rgb8Image> canvas,
                                                                          const Rgb8Image& base,
                                                                          const std::string& base_path,
                                                                          const OgpFusionComposeStep& step) {
  // The photo's full size goes along with the crop context, since the canvas may be a reduced
  // preview. It is read before the patch, so an unreadable photo is an error even where an
  // unreadable patch would merely be skipped.
  const auto full = read_image_dimensions(base_path);
  if (!full) return std::unexpected(full.error());
  std::string cause;
  const auto bytes = read_timeline_patch(step.patch_path, cause);
  if (!bytes) {
    log_warn(kLpLogModule, "OGP AI 重绘 patch 缺失或不可读，已跳过: {} ({})", step.patch_path, cause);
    // Still none if nothing was drawn before, so a timeline made up of one unreadable patch ends
    // in the no output error.
    return canvas;
  }
  // The first patch is blended onto the base itself when there is no canvas yet.
  auto blended = blend_ai_patch(canvas ? *canvas : base, *bytes, step.crop_context, full->width, full->height);
  if (!blended) return std::unexpected(std::move(blended.error()));
  return std::optional(std::move(*blended));
}

// Counts single replacements, not steps: steps with 2 ops, a patch and 1 op give 3.
size_t timeline_op_count(std::span<const OgpFusionComposeStep> steps) {
  size_t count = 0;
  for (const auto& step : steps) count += step.kind == kComposeStepOps ? step.ops.size() : 0;
  return count;
}

uint64_t timeline_progress_total(std::span<const OgpFusionComposeStep> steps) {
  return std::max<uint64_t>(steps.size(), 1);
}

EngineError empty_timeline_error() { return EngineError{"timeline is empty", {}}; }
EngineError no_output_error() { return EngineError{"timeline produced no output", {}}; }

// Three outcomes are folded into two: an error passes through, an empty canvas becomes an error,
// and an image is moved out.
std::expected<Rgb8Image, EngineError> canvas_or_no_output(std::expected<std::optional<Rgb8Image>, EngineError> walked) {
  if (!walked) return std::unexpected(std::move(walked.error()));
  if (!*walked) return std::unexpected(no_output_error());
  return std::move(**walked);
}

}  // namespace

// Neighbouring op steps are merged into one runner call: ops of 2, ops of 1, a patch, ops of 1
// make a call with 3 and, after the patch, a call with 1. The result is none when no op ran and no
// patch was applied.
std::expected<std::optional<Rgb8Image>, EngineError> walk_fusion_timeline(std::span<const OgpFusionComposeStep> steps,
                                                                          const Rgb8Image& base,
                                                                          const std::string& base_path,
                                                                          const TimelineRunnerFn& runner) {
  std::optional<Rgb8Image> canvas;
  std::vector<OgpReplaceOp> pending;
  const auto flush = [&]() -> std::expected<void, EngineError> {
    if (pending.empty()) return {};
    // The runner receives the base itself by reference until a canvas exists, and the preview
    // runner relies on that address. The exchange hands over the batch and leaves pending empty
    // for the next one.
    auto out = runner(canvas ? *canvas : base, std::exchange(pending, {}));
    if (!out) return std::unexpected(std::move(out.error()));
    // Assigned only after the runner has returned, because the runner reads the old canvas.
    canvas = std::move(*out);
    return {};
  };
  for (const OgpFusionComposeStep& step : steps) {
    if (step.kind == kComposeStepOps) {
      pending.insert(pending.end(), step.ops.begin(), step.ops.end());
      continue;
    }
    // Replacements that come before this step have to be on the canvas first, or the patch would
    // end up underneath them.
    if (auto flushed = flush(); !flushed) return std::unexpected(std::move(flushed.error()));
    // A step of another kind draws nothing, yet it has already split the batch through the flush
    // above.
    if (step.kind != kComposeStepAiPatch) continue;
    // The canvas is moved in and must be set again from the result; with a skipped patch the same
    // canvas comes back.
    auto patched = apply_timeline_patch(std::move(canvas), base, base_path, step);
    if (!patched) return std::unexpected(std::move(patched.error()));
    canvas = std::move(*patched);
  }
  // Runs the replacements after the last patch, or all of them when the timeline has no patch.
  if (auto flushed = flush(); !flushed) return std::unexpected(std::move(flushed.error()));
  return canvas;
}

// The result has the size of the preview canvas, and the face scales of the decoded base are used
// for each batch.
std::expected<std::vector<uint8_t>, EngineError> compose_fusion_timeline_preview(
    const std::string& base_path, std::span<const OgpFusionComposeStep> steps, const ProgressSink& progress,
    const ReplaceOpFusion& fusion) {
  if (steps.empty()) return std::unexpected(empty_timeline_error());
  const uint64_t total = timeline_progress_total(steps);
  const size_t total_ops = std::max<size_t>(timeline_op_count(steps), 1);
  const auto base = decode_preview_base(base_path);
  if (!base) return std::unexpected(base.error());
  // The loading message is sent only when the base reports time spent decoding.
  if (base->decode_ms != 0) emit_ogp_preview_progress(progress, total, "正在加载底图…", 0.04);
  size_t ops_done = 0;
  bool from_canvas = false;
  const TimelineRunnerFn runner = [&](const Rgb8Image& source, std::vector<OgpReplaceOp> ops) {
    // After the first run the cap is the canvas's own long side, 1600 for a 1600x1200 canvas,
    // which asks for no further reduction.
    const uint32_t max_side = from_canvas ? std::max(source.width, source.height) : base->max_side;
    // A patch or an earlier run changed what these ops fuse onto: cached layers of the bare photo do not fit it.
    const bool on_bare_base = &source == base->image.get();
    auto out = fuse_preview(FusePreviewRequest{source, ops, base_path, max_side, std::pair{base->scale_x, base->scale_y},
                                               ops_done, total_ops,
                                               [&](const std::string& text, float fraction) {
                                                 emit_ogp_preview_progress(progress, total, text, fraction);
                                               },
                                               FusionBudgetLimits{},
                                               on_bare_base ? std::nullopt
                                                            : std::optional(underlay_content_key(source))},
                            fusion);
    // Raised after the run, since the runner numbers faces from the count before its batch: after
    // a batch of 3, the next one starts at face 4.
    ops_done += ops.size();
    from_canvas = true;
    return out;
  };
  auto canvas = canvas_or_no_output(walk_fusion_timeline(steps, *base->image, base_path, runner));
  if (!canvas) return std::unexpected(std::move(canvas.error()));
  return pack_rgba(*canvas);
}

// Works at the decoded size of the photo, with no side limit; a limit is applied by the JPEG entry
// point while saving.
std::expected<Rgb8Image, EngineError> compose_fusion_timeline_full(const std::string& base_path,
                                                                   std::span<const OgpFusionComposeStep> steps,
                                                                   const ProgressSink& progress,
                                                                   const ReplaceOpFusion& fusion) {
  if (steps.empty()) return std::unexpected(empty_timeline_error());
  const uint64_t total = timeline_progress_total(steps);
  auto decoded = open_image(base_path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  const Rgb8Image base = to_rgb8(std::move(*decoded));
  // Replacements that take faces from the base photo itself read this decode of it.
  DonorPhotos donors;
  // donors refers to base without owning it, so base must stay declared before it. Faces taken
  // from this path come from the original photo, even after the canvas has changed.
  donors.adopt(base_path, base);
  const TimelineRunnerFn runner = [&](const Rgb8Image& source, std::vector<OgpReplaceOp> ops) {
    // No scale is given, so fuse_export works it out for each batch from the source size and the
    // photo file.
    return fuse_export(FuseExportRequest{source, ops, base_path,
                                         [&](const std::string& text, float fraction) {
                                           emit_ogp_preview_progress(progress, total, text, fraction);
                                         },
                                         FusionBudgetLimits{}, std::nullopt, &donors},
                       fusion);
  };
  return canvas_or_no_output(walk_fusion_timeline(steps, base, base_path, runner));
}

// Image and error both go into the preview slot, so a failed composition also passes through
// store_job_outcome and is not returned directly.
std::expected<void, EngineError> compose_fusion_timeline_preview_with_progress(
    const std::string& base_path, const std::vector<OgpFusionComposeStep>& steps,
    ProgressSinkOf<bridge::ClusterProgress> progress) {
  auto outcome = compose_fusion_timeline_preview(base_path, steps, progress, replace_op_fusion());
  return store_job_outcome(ogp_preview_batch_slot(), std::move(outcome), kOgpPreviewErrorMarker,
                           kPreviewBatchStoreLockError);
}

// Uses no job slot: a failed composition or save is returned to the caller as it is.
std::expected<void, EngineError> compose_fusion_timeline_export_to_jpeg_with_progress(
    const std::string& base_path, const std::vector<OgpFusionComposeStep>& steps, const std::string& output_path,
    uint32_t max_long_side, uint32_t quality, ProgressSinkOf<bridge::ClusterProgress> progress) {
  auto canvas = compose_fusion_timeline_full(base_path, steps, progress, replace_op_fusion());
  if (!canvas) return std::unexpected(std::move(canvas.error()));
  emit_ogp_preview_progress(progress, timeline_progress_total(steps), "正在写入成片…", 0.95);
  // A limit of 0 means the full size is kept.
  const auto limit = max_long_side == 0 ? std::nullopt : std::optional(max_long_side);
  auto saved = save_export_jpeg(*canvas, output_path, limit, quality, base_path);
  if (!saved) return std::unexpected(std::move(saved.error()));
  return {};
}

std::expected<void, EngineError> compose_fusion_timeline_export_to_packed_with_progress(
    const std::string& base_path, const std::vector<OgpFusionComposeStep>& steps,
    ProgressSinkOf<bridge::ClusterProgress> progress) {
  auto canvas = compose_fusion_timeline_full(base_path, steps, progress, replace_op_fusion());
  // Packs the canvas or moves its error on. Moving the error does not change which of the two
  // canvas holds, so the test below still tells success from failure.
  std::expected<std::vector<uint8_t>, EngineError> outcome =
      canvas ? std::expected<std::vector<uint8_t>, EngineError>(pack_rgba(*canvas))
             : std::unexpected(std::move(canvas.error()));
  if (canvas) emit_ogp_preview_progress(progress, timeline_progress_total(steps), "正在编码导出…", 0.95);
  return store_job_outcome(ogp_export_batch_packed_slot(), std::move(outcome), kOgpPreviewErrorMarker,
                           kExportBatchPackedStoreLockError);
}

}  // namespace engine
