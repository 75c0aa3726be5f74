/*
 * Applies a list of face replacements to one photo and delivers the composite. Each job obtains a
 * base image, decoded from the path or unpacked from the caller's bytes, hands it with the whole
 * list to fuse_export or fuse_preview, then packs the result or saves it as JPEG. The bridge
 * functions at the end wrap their arguments in a BatchFusionJob, which mostly borrows them, and
 * run it before returning. Those with progress put the outcome, success or error, in a result
 * slot; the others return it directly.
 */
#include "optimal_group_photo/compose/batch_fusion_jobs.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "image/image_dimensions.h"
#include "image/open_image.h"
#include "live_portrait/group_photo_result_slots.h"
#include "live_portrait/lp_runners.h"
#include "live_portrait/packed_rgba.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/compose/fusion_runners.h"
#include "optimal_group_photo/export_jpeg.h"
#include "optimal_group_photo/preview_base.h"
#include "runtime/logging.h"
#include "runtime/progress_items.h"

namespace engine {

namespace {

using BatchJobClock = std::chrono::steady_clock;

uint64_t batch_ms_since(BatchJobClock::time_point start) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(BatchJobClock::now() - start).count());
}

EngineError ops_empty_error() { return EngineError{"ops is empty", {}}; }

// At least 1, because the report functions are built before the job rejects an empty list; the
// total is thus never 0.
uint64_t batch_progress_total(std::span<const OgpReplaceOp> ops) { return std::max<uint64_t>(ops.size(), 1); }

void report_batch(const BatchFusionJob& job, double fraction, std::string_view message = {}) {
  // Calling an empty std::function throws, so jobs without a report are tested for here.
  if (job.report) job.report(fraction, message);
}

// Adapts the runner's (text, fraction) order to the job's (fraction, text). The result holds a
// reference to the job and must not be kept beyond it; without a report it is empty, so the runner
// gets no callback.
FusionProgressFn runner_progress(const BatchFusionJob& job) {
  if (!job.report) return {};
  return [&job](const std::string& text, float fraction) { job.report(fraction, text); };
}

std::expected<Rgb8Image, EngineError> decode_full_base(const std::string& base_path) {
  auto decoded = open_image(base_path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return to_rgb8(std::move(*decoded));
}

std::expected<Rgb8Image, EngineError> export_canvas(const BatchFusionJob& job, OptionalPackedBase packed_base) {
  // Checked before the base is obtained, so an empty list costs no decoding of a full-size photo.
  if (job.ops.empty()) return std::unexpected(ops_empty_error());
  // With a packed base the photo is not decoded here, yet its path still goes into the request and
  // must name the same photo.
  auto base = packed_base ? unpack_packed_rgba(*packed_base) : decode_full_base(job.base_path);
  if (!base) return std::unexpected(std::move(base.error()));
  return fuse_export(FuseExportRequest{*base, job.ops, job.base_path, runner_progress(job), FusionBudgetLimits{}},
                     job.fusion);
}

// Every report goes to the sink as the export stages, without message.
BatchReportFn export_stage_reports(const ProgressSink& sink, uint64_t total) {
  // The sink is captured by reference and must outlive every call of the returned function; the
  // total is copied.
  return [&sink, total](double fraction, std::string_view) { emit_ogp_export_batch_progress(total, sink, fraction); };
}

BatchReportFn preview_stage_reports(const ProgressSink& sink, uint64_t total) {
  // Unlike the export reports, these pass the runner's message on to the sink.
  return [&sink, total](double fraction, std::string_view message) {
    emit_ogp_preview_progress(sink, total, message, fraction);
  };
}

}  // namespace

std::expected<std::string, EngineError> export_batch_to_jpeg(const BatchFusionJob& job, const std::string& output_path,
                                                             uint32_t max_long_side, uint32_t quality) {
  // Passing no packed base means that the JPEG export decodes the photo from its path.
  auto canvas = export_canvas(job, std::nullopt);
  if (!canvas) return std::unexpected(std::move(canvas.error()));
  // Fusing is done, saving is still to come. 1.0 is reported only after the file is saved, so a
  // failed save ends at 0.96 with an error.
  report_batch(job, 0.96);
  // 0 stands for no limit and must become an empty optional, or it would reach the save as a
  // longest side of 0.
  const auto limit = max_long_side == 0 ? std::nullopt : std::optional(max_long_side);
  auto saved = save_export_jpeg(*canvas, output_path, limit, quality, job.base_path);
  if (!saved) return std::unexpected(std::move(saved.error()));
  report_batch(job, 1.0);
  return std::string("ok");
}

// Progress comes from the runner alone; packing adds no report, so no closing 1.0 is sent from
// here as in export_batch_to_jpeg.
std::expected<std::vector<uint8_t>, EngineError> export_batch_packed(const BatchFusionJob& job,
                                                                     OptionalPackedBase packed_base) {
  auto canvas = export_canvas(job, packed_base);
  if (!canvas) return std::unexpected(std::move(canvas.error()));
  return pack_rgba(*canvas);
}

std::expected<std::vector<uint8_t>, EngineError> preview_batch_packed(const BatchFusionJob& job) {
  const auto start = BatchJobClock::now();
  if (job.ops.empty()) return std::unexpected(ops_empty_error());
  const auto base = decode_preview_base(job.base_path);
  if (!base) return std::unexpected(base.error());
  // The base may be smaller than the photo, so its longest side and its scale on each axis go
  // along with the path.
  auto canvas = fuse_preview(FusePreviewRequest{*base->image, job.ops, job.base_path, base->max_side,
                                                std::pair{base->scale_x, base->scale_y}, 0, job.ops.size(),
                                                runner_progress(job), FusionBudgetLimits{}},
                             job.fusion);
  if (!canvas) return std::unexpected(std::move(canvas.error()));
  const auto pack_start = BatchJobClock::now();
  std::vector<uint8_t> packed = pack_rgba(*canvas);
  // Reached only on success. The total runs from before the decode to after the packing, so it
  // contains the other two times; what remains is mostly the fusing.
  log_info(kLpLogModule, "[ogp] preview_batch total_ms={} decode_ms={} pack_ms={} ops={}", batch_ms_since(start),
           base->decode_ms, batch_ms_since(pack_start), job.ops.size());
  return packed;
}

std::expected<std::vector<uint8_t>, EngineError> preview_batch_from_packed(const BatchFusionJob& job,
                                                                           std::span<const uint8_t> packed_base) {
  if (job.ops.empty()) return std::unexpected(ops_empty_error());
  const auto image = unpack_packed_rgba(packed_base);
  if (!image) return std::unexpected(image.error());
  // The packed image keeps its own size, so the photo's dimensions are read separately to work out
  // the scale between the two. A photo whose dimensions cannot be read fails the job even though
  // its pixels are at hand.
  const auto photo = read_image_dimensions(job.base_path);
  if (!photo) return std::unexpected(photo.error());
  // The longest side is taken from the image itself: 1600 for one of 1600 × 1200. The content key
  // is computed from its pixels, as the path alone cannot tell apart two different images sent for
  // the same photo.
  auto canvas = fuse_preview(FusePreviewRequest{*image, job.ops, job.base_path, std::max(image->width, image->height),
                                                image_scale_over_photo(*image, *photo), 0, job.ops.size(),
                                                runner_progress(job), FusionBudgetLimits{},
                                                underlay_content_key(*image)},
                             job.fusion);
  if (!canvas) return std::unexpected(std::move(canvas.error()));
  return pack_rgba(*canvas);
}

std::expected<std::string, EngineError> export_apply_ops_to_jpeg(const std::string& base_path,
                                                                 const std::vector<OgpReplaceOp>& ops,
                                                                 const std::string& output_path,
                                                                 uint32_t max_long_side, uint32_t quality) {
  // No report is given, so the export runs silently. The temporary job lives until the end of this
  // statement, which covers the whole export.
  return export_batch_to_jpeg(BatchFusionJob{base_path, ops, {}, replace_op_fusion()}, output_path, max_long_side,
                              quality);
}

std::expected<void, EngineError> export_batch_from_packed_with_progress(
    const std::vector<uint8_t>& packed_base, const std::string& base_path, const std::vector<OgpReplaceOp>& ops,
    ProgressSinkOf<bridge::ClusterProgress> progress) {
  // The job only refers to the path and the list; both belong to the caller and need to stay
  // unchanged until the call returns.
  const BatchFusionJob job{base_path, ops, export_stage_reports(progress, batch_progress_total(ops)),
                           replace_op_fusion()};
  // The explicit span turns the vector into the borrowed view that the optional parameter holds;
  // the bytes are not copied for it.
  return store_job_outcome(ogp_export_batch_packed_slot(), export_batch_packed(job, std::span(packed_base)),
                           kOgpPreviewErrorMarker);
}

std::expected<void, EngineError> export_batch_packed_with_progress(const std::string& base_path,
                                                                   const std::vector<OgpReplaceOp>& ops,
                                                                   ProgressSinkOf<bridge::ClusterProgress> progress) {
  const BatchFusionJob job{base_path, ops, export_stage_reports(progress, batch_progress_total(ops)),
                           replace_op_fusion()};
  // Goes to the same slot as export_batch_from_packed_with_progress, so a reader collects either
  // result in one place.
  return store_job_outcome(ogp_export_batch_packed_slot(), export_batch_packed(job), kOgpPreviewErrorMarker);
}

std::expected<void, EngineError> export_batch_with_progress(const std::string& base_path,
                                                            const std::vector<OgpReplaceOp>& ops,
                                                            const std::string& output_path, uint32_t max_long_side,
                                                            uint32_t quality,
                                                            ProgressSinkOf<bridge::ClusterProgress> progress) {
  const BatchFusionJob job{base_path, ops, export_stage_reports(progress, batch_progress_total(ops)),
                           replace_op_fusion()};
  // This slot takes the "ok" text or the error, not image bytes, and is separate from the slot of
  // the packed exports.
  return store_job_outcome(ogp_export_batch_slot(), export_batch_to_jpeg(job, output_path, max_long_side, quality),
                           kOgpExportErrorMarker);
}

std::expected<std::vector<uint8_t>, EngineError> preview_apply_ops_to_packed(const std::string& base_path,
                                                                             const std::vector<OgpReplaceOp>& ops) {
  // The packed bytes go straight back to the caller; no slot is touched and no progress is sent.
  return preview_batch_packed(BatchFusionJob{base_path, ops, {}, replace_op_fusion()});
}

std::expected<void, EngineError> preview_batch_from_packed_with_progress(
    const std::vector<uint8_t>& packed_base, const std::string& base_path, const std::vector<OgpReplaceOp>& ops,
    ProgressSinkOf<bridge::ClusterProgress> progress) {
  const BatchFusionJob job{base_path, ops, preview_stage_reports(progress, batch_progress_total(ops)),
                           replace_op_fusion()};
  // Both preview jobs with progress fill this slot, which clear_optimal_group_photo_layer_cache
  // also empties.
  return store_job_outcome(ogp_preview_batch_slot(), preview_batch_from_packed(job, packed_base),
                           kOgpPreviewErrorMarker);
}

std::expected<void, EngineError> preview_batch_with_progress(const std::string& base_path,
                                                             const std::vector<OgpReplaceOp>& ops,
                                                             ProgressSinkOf<bridge::ClusterProgress> progress) {
  const BatchFusionJob job{base_path, ops, preview_stage_reports(progress, batch_progress_total(ops)),
                           replace_op_fusion()};
  // The job has finished by the time its outcome is stored, so a reader of the slot never finds a
  // partly built preview.
  return store_job_outcome(ogp_preview_batch_slot(), preview_batch_packed(job), kOgpPreviewErrorMarker);
}

}  // namespace engine
