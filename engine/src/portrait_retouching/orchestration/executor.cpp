/*
 * Renders previews and redoes only what a parameter change makes stale. update_preview clamps the
 * values, then either grades the session's base image alone or runs the full chain: stage A, warp,
 * skin, grading. Each stage's output stays in the session's PipelineContext; dirty_segment finds
 * the earliest stage whose values changed, and render_pipeline drops the outputs from there on and
 * fills the gaps in order. The full path first needs the session's model results, built or waited
 * for outside the session lock. Rendering runs under that lock, while packing the picture for the
 * reply does not.
 */
#include "portrait_retouching/orchestration/executor.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/orchestration/elapsed_ms.h"
#include "portrait_retouching/orchestration/pipeline/stage_a.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/orchestration/skin_stage.h"
#include "portrait_retouching/orchestration/warp_stage.h"
#include "portrait_retouching/params/clamp_retouch_params.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using FloatField = float RetouchParams::*;

// A field belongs in one of the three tables or in none. One that is in none counts as a grading
// value, so changing it redoes the grading alone; a new field that an earlier stage reads must be
// added here or in its stage's table.
constexpr auto kStageAFields = std::to_array<FloatField>({
    &RetouchParams::flaw_removal_degree, &RetouchParams::flaw_removal_body_degree, &RetouchParams::retouch_degree,
    &RetouchParams::retouch_body_degree, &RetouchParams::neutral_gray_skin_degree});

// The preset index is the one integer of the segment; it is compared on its own.
constexpr auto kSkinFloatFields = std::to_array<FloatField>({
    &RetouchParams::skin_brightness_degree, &RetouchParams::skin_clarity_degree, &RetouchParams::skin_whitening_degree,
    &RetouchParams::skin_tone_unify_body_degree, &RetouchParams::skin_temperature, &RetouchParams::skin_tint,
    &RetouchParams::skin_preset_degree, &RetouchParams::teeth_whitening_degree,
    &RetouchParams::eye_brightening_degree});

// The order within the table has no effect, since the fields are compared and copied one by one.
constexpr auto kWarpFields = std::to_array<FloatField>({
    &RetouchParams::face_slimming_degree, &RetouchParams::cheekbone_left, &RetouchParams::cheekbone_right,
    &RetouchParams::jawline_left, &RetouchParams::jawline_right, &RetouchParams::face_width_adjust,
    &RetouchParams::face_short_adjust, &RetouchParams::small_face_adjust, &RetouchParams::philtrum_adjust,
    &RetouchParams::middle_face_adjust, &RetouchParams::lower_face_adjust, &RetouchParams::chin_length_adjust,
    &RetouchParams::pointed_chin_left, &RetouchParams::pointed_chin_right, &RetouchParams::chin_tuck_adjust,
    &RetouchParams::brow_thickness_left, &RetouchParams::brow_thickness_right, &RetouchParams::brow_distance_left,
    &RetouchParams::brow_distance_right, &RetouchParams::brow_tilt_left, &RetouchParams::brow_tilt_right,
    &RetouchParams::brow_shape_left, &RetouchParams::brow_shape_right, &RetouchParams::brow_position_left,
    &RetouchParams::brow_position_right, &RetouchParams::eye_size_left, &RetouchParams::eye_size_right,
    &RetouchParams::eye_distance_left, &RetouchParams::eye_distance_right, &RetouchParams::eye_tilt_left,
    &RetouchParams::eye_tilt_right, &RetouchParams::eye_position_left, &RetouchParams::eye_position_right,
    &RetouchParams::head_shrink_adjust, &RetouchParams::nose_size_adjust, &RetouchParams::nose_height_adjust,
    &RetouchParams::nose_lr_adjust, &RetouchParams::nose_bridge_adjust, &RetouchParams::nose_ala_adjust,
    &RetouchParams::nose_tip_adjust, &RetouchParams::mouth_size_adjust, &RetouchParams::mouth_width_adjust,
    &RetouchParams::mouth_ud_adjust, &RetouchParams::mouth_lr_adjust, &RetouchParams::mouth_tilt_adjust,
    &RetouchParams::ai_body_reshaping, &RetouchParams::neck_length_adjust, &RetouchParams::neck_slimming,
    &RetouchParams::arm_slimming, &RetouchParams::waist_slimming, &RetouchParams::waist_length_adjust,
    &RetouchParams::upper_body_length_adjust, &RetouchParams::leg_lengthening, &RetouchParams::long_legs,
    &RetouchParams::leg_slimming, &RetouchParams::hair_crown_adjust, &RetouchParams::hair_volume_left,
    &RetouchParams::hair_volume_right, &RetouchParams::hairline_adjust
});

// A value that is not a number never equals itself, so it counts as changed at every request and
// its segment is rendered again.
template <std::size_t N>
bool fields_differ(const RetouchParams& last, const RetouchParams& next, const std::array<FloatField, N>& fields) {
  for (const FloatField field : fields)
    if (!(last.*field == next.*field)) return true;
  return false;
}

template <std::size_t N>
void copy_fields(const RetouchParams& from, RetouchParams& to, const std::array<FloatField, N>& fields) {
  for (const FloatField field : fields) to.*field = from.*field;
}

// Every value outside the first three segments is a grading value: `next` with those three segments
// taken from `last` differs from `last` exactly when a grading value does.
bool grading_differs(const RetouchParams& last, const RetouchParams& next) {
  // The preset index has to be copied on its own, as it is in no table; otherwise a change of
  // preset would look like a change of grading.
  RetouchParams probe = next;
  copy_fields(last, probe, kStageAFields);
  copy_fields(last, probe, kSkinFloatFields);
  probe.skin_preset_index = last.skin_preset_index;
  copy_fields(last, probe, kWarpFields);
  return !(probe == last);
}

// The cases fall through on purpose, since every later output was made from the one dropped. With
// Warp dirty, stage_a_output and skin_mask stay while the warp, skin and colour outputs go; with
// Color dirty only color_output goes.
void drop_outputs_from(PipelineContext& context, PipelineSegment dirty) {
  switch (dirty) {
    case PipelineSegment::A:
      context.stage_a_output.reset();
      context.skin_mask.reset();
      [[fallthrough]];
    case PipelineSegment::Warp:
      context.warp_output.reset();
      context.protect_mask.reset();
      [[fallthrough]];
    case PipelineSegment::Skin:
      context.skin_output.reset();
      [[fallthrough]];
    case PipelineSegment::Color:
      context.color_output.reset();
  }
}

// What a render computed, so that a failure can take it back.
struct RenderedNow {
  bool stage_a = false;
  bool warp = false;
  bool skin = false;
};

// Stages that succeeded in a failed render must go as well. Their outputs were made with the new
// values while prev_params still holds the old ones, so a return to the old values would find
// nothing dirty and reuse the wrong picture. Say stage A succeeds and the warp fails: both outputs
// are dropped. Outputs that were there before the render are kept, apart from the colour output.
void drop_failed_render(PipelineContext& context, const RenderedNow& rendered) {
  if (rendered.stage_a) context.stage_a_output.reset();
  if (rendered.warp) {
    context.warp_output.reset();
    context.face_fields.clear();
    context.hair_fields.clear();
    context.body_flow.reset();
  }
  if (rendered.skin) context.skin_output.reset();
  context.color_output.reset();
}

// Each stage reads the output of the one before it, so the order is fixed, and an output still in
// place is taken as valid. The caller must have dropped the stale ones first.
std::expected<void, EngineError> run_missing_stages(PipelineContext& context, const RetouchParams& params,
                                                    const PreviewStages& stages, RenderedNow& rendered) {
  if (!context.stage_a_output) {
    // Set before the call, so that a stage failing halfway is also undone by drop_failed_render.
    rendered.stage_a = true;
    auto image = stages.stage_a(params, context);
    if (!image) return std::unexpected(std::move(image.error()));
    context.stage_a_output = std::move(*image);
  }
  if (!context.warp_output) {
    rendered.warp = true;
    auto image = stages.warp(context, *context.stage_a_output, params);
    if (!image) return std::unexpected(EngineError{std::move(image.error()), {}});
    context.warp_output = std::move(*image);
  }
  if (!context.skin_output) {
    rendered.skin = true;
    auto image = stages.skin(context, *context.warp_output, params);
    if (!image) return std::unexpected(EngineError{std::move(image.error()), {}});
    context.skin_output = std::move(*image);
  }
  // Grading has no failure to pass on. The picture is shared and const, so render_full can go on
  // packing it after releasing the lock, even if the session replaces its own pointer meanwhile.
  if (!context.color_output) context.color_output = std::make_shared<const WorkingRgb>(stages.grade(*context.skin_output, params));
  return {};
}

EngineError session_missing(int64_t image_id) { return EngineError{fmt::format("预览会话不存在: {}", image_id), {}}; }

// The base image is copied under the lock and graded without it, so other requests need not wait
// for the grading. The pipeline outputs and prev_params stay untouched, and a later full render
// can still reuse them.
std::expected<bridge::FilledBytes, EngineError> render_color_only(int64_t image_id, const RetouchParams& params,
                                                                   const PreviewStages& stages) {
  WorkingRgb base;
  {
    auto sessions = lock_preview_sessions();
    PreviewSession* session = sessions->find(image_id);
    if (session == nullptr) return std::unexpected(session_missing(image_id));
    sessions->touch(*session);
    base = session->context.base_image;
  }
  auto rgb8 = working_rgb_to_rgb8(stages.grade(base, params));
  if (!rgb8) return std::unexpected(EngineError{std::move(rgb8.error()), {}});
  // Packed before rgb8 is moved into the session below.
  std::vector<uint8_t> preview = pack_rgb_preview(*rgb8);
  auto sessions = lock_preview_sessions();
  // The session may have been closed during the grading; then nothing is stored, but the caller
  // still gets its preview.
  if (PreviewSession* session = sessions->find(image_id)) session->color_only_image = std::move(*rgb8);
  return filled_bytes_of(std::move(preview));
}

// The session's model results in place, with a gray-layer slot for each face.
void install_inference_cache(PreviewSession& session, RetouchInferenceCache cache) {
  // The face count is read here because the next line moves the cache away.
  session.context.face_gray_layers.assign(cache.faces.size(), std::nullopt);
  session.context.inference_cache = std::move(cache);
  session.inference_deferred = false;
  session.deferred_image.reset();
  session.pending_inference.reset();
}

// The results a full opening builds behind its first frame, waited for outside the session lock. Of two
// renders waiting at once, the first to take the lock installs them; the other finds them in place. False
// when the session was opened again meanwhile, with results of its own still to wait for.
std::expected<bool, EngineError> install_pending_cache(int64_t image_id, const std::shared_ptr<PendingInference>& pending) {
  pending->wait();
  auto sessions = lock_preview_sessions();
  PreviewSession* session = sessions->find(image_id);
  if (session == nullptr) return std::unexpected(session_missing(image_id));
  // The pointer shows whether this is still the build that was waited for. If another render has
  // installed it, inference_deferred is already false and the answer is true; if a new opening has
  // replaced it, the answer is false and build_deferred_cache goes round again.
  if (session->pending_inference != pending) return !session->inference_deferred;
  auto built = pending->take();
  if (!built) return std::unexpected(EngineError{"推理缓存丢失", {}});
  if (!*built) {
    session->pending_inference.reset();
    // Clearing the flag means the failure is reported by this render only; the next one finds
    // nothing deferred and does not wait.
    session->inference_deferred = false;
    return std::unexpected(std::move(built->error()));
  }
  install_inference_cache(*session, std::move(**built));
  return true;
}

// A colour-only session builds its model results at its first full render, outside the session lock; a
// full opening's results are built already or being built.
std::expected<void, EngineError> build_deferred_cache(int64_t image_id) {
  std::optional<Rgb8Image> picture;
  // Each round looks at the session afresh under the lock. It ends when the results are in place,
  // on an error, or when no build is pending and this call has to do the work itself.
  for (;;) {
    std::shared_ptr<PendingInference> pending;
    {
      auto sessions = lock_preview_sessions();
      PreviewSession* session = sessions->find(image_id);
      if (session == nullptr) return std::unexpected(session_missing(image_id));
      if (!session->inference_deferred) return {};
      pending = session->pending_inference;
      if (!pending) {
        // Copied, because the detection below runs without the lock and the session may be gone by
        // then.
        picture = session->deferred_image;
        break;
      }
    }
    auto installed = install_pending_cache(image_id, pending);
    if (!installed) return std::unexpected(std::move(installed.error()));
    if (*installed) return {};
  }
  log_info(kRetouchLogModule, "[session] 懒加载推理缓存: image_id={}", image_id);
  auto models = check_retouch_models();
  if (!models) return std::unexpected(std::move(models.error()));
  if (!picture) return std::unexpected(EngineError{"deferred_dyn_img 丢失", {}});
  auto cache = detect_and_build_session_cache(*models, *picture);
  if (!cache) return std::unexpected(std::move(cache.error()));
  auto sessions = lock_preview_sessions();
  // If the session was closed during the build, the results are dropped and this still succeeds;
  // render_full then finds no session and reports it.
  if (PreviewSession* session = sessions->find(image_id)) install_inference_cache(*session, std::move(*cache));
  return {};
}

EngineError pack_failure(std::string text) { return EngineError{std::move(text), {}}; }

// The session keeps the packing of its graded picture while it still shows that picture. A keep that cannot
// take the session lock (an earlier holder failed) is skipped: the next request converts again.
void keep_packing(int64_t image_id, const std::shared_ptr<const WorkingRgb>& picture, PackedBytes kept) {
  PreviewSessionMap::Guard sessions = preview_sessions().lock();
  if (sessions.poisoned()) return;
  PreviewSession* session = sessions->find(image_id);
  // Comparing the pointers is enough, since each grading makes a new shared picture. If another
  // render has finished since, these bytes belong to an older picture and are not kept.
  if (session != nullptr && session->context.color_output == picture) session->kept_preview = KeptPreview{picture, std::move(kept)};
}

// The graded picture is converted straight into the reply and, block by block, into the bytes the session
// then keeps, so that an unchanged request only copies them. The keep happens once the reply is written: a
// request arriving before that converts the picture itself.
std::expected<bridge::FilledBytes, EngineError> pack_and_keep(int64_t image_id,
                                                               const std::shared_ptr<const WorkingRgb>& picture) {
  auto packing = pack_working_preview(picture);
  if (!packing) return std::unexpected(pack_failure(std::move(packing.error())));
  // The closure owns all it needs, including a share of the picture, so it can run after this
  // function has returned and after the session has closed.
  return bridge::FilledBytes{packing->reply.size, [image_id, picture, fill = std::move(packing->reply.fill),
                                                   kept = std::move(packing->kept)](std::span<uint8_t> out) {
                               // The kept bytes are written by this call, so they may be handed to
                               // the session only after it.
                               fill(out);
                               keep_packing(image_id, picture, kept);
                             }};
}

std::expected<bridge::FilledBytes, EngineError> render_full(int64_t image_id, const RetouchParams& params,
                                                             const PreviewStages& stages) {
  // Comes before the lock below is taken, because it takes the same lock itself and may wait long
  // for a build.
  if (auto built = build_deferred_cache(image_id); !built) return std::unexpected(std::move(built.error()));
  std::shared_ptr<const WorkingRgb> picture;
  bool unchanged = false;
  {
    auto sessions = lock_preview_sessions();
    PreviewSession* session = sessions->find(image_id);
    if (session == nullptr) return std::unexpected(session_missing(image_id));
    sessions->touch(*session);
    session->color_only_image.reset();
    const ElapsedMs elapsed;
    // Worked out before render_pipeline, which overwrites prev_params; asked afterwards, every
    // request would look unchanged.
    unchanged = session->context.color_output && !dirty_segment(session->context.prev_params, params);
    if (unchanged) {
      if (auto kept = kept_preview_of(*session)) return filled_bytes_of(std::move(*kept));
    } else {
      // These bytes show the picture about to be replaced, and must not survive even if the render
      // fails.
      session->kept_preview.reset();
    }
    // For an unchanged request without kept bytes this returns at once, and the existing picture
    // is only packed again.
    if (auto rendered = render_pipeline(session->context, params, stages); !rendered)
      return std::unexpected(std::move(rendered.error()));
    picture = session->context.color_output;
    if (!unchanged) log_info(kRetouchExecutorLogModule, "[pipeline] 完成: {} ms", elapsed.count());
  }
  return pack_and_keep(image_id, picture);
}

}  // namespace

std::string_view segment_name(PipelineSegment segment) {
  switch (segment) {
    case PipelineSegment::A: return "A";
    case PipelineSegment::Warp: return "Warp";
    case PipelineSegment::Skin: return "Skin";
    case PipelineSegment::Color: return "Color";
  }
  return "Color";
}

// Checked in the order the stages run, so the earliest change wins and covers the later ones: a
// new face_slimming_degree together with a new skin_tint gives Warp, which redoes the skin stage
// too. Nothing is returned when all values are equal.
std::optional<PipelineSegment> dirty_segment(const RetouchParams& last, const RetouchParams& next) {
  if (fields_differ(last, next, kStageAFields)) return PipelineSegment::A;
  if (fields_differ(last, next, kWarpFields)) return PipelineSegment::Warp;
  if (fields_differ(last, next, kSkinFloatFields) || last.skin_preset_index != next.skin_preset_index)
    return PipelineSegment::Skin;
  if (grading_differs(last, next)) return PipelineSegment::Color;
  return std::nullopt;
}

CurvePoints points_from_flat(std::span<const float> flat) {
  CurvePoints points;
  points.reserve(flat.size() / 2);
  // Testing i + 1 keeps an empty list from wrapping below zero and drops an unpaired last value:
  // five numbers give two points.
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) points.push_back({flat[i], flat[i + 1]});
  return points;
}

// The stages are passed in as a set of callables, so the render functions here never name a stage
// function themselves. Warp and skin take their image by value, so they can work on it without
// changing the output kept in the context.
PreviewStages PreviewStages::standard() {
  return PreviewStages{
      .stage_a = [](const RetouchParams& p, PipelineContext& c) { return run_stage_a(p, c); },
      .warp = [](PipelineContext& c, WorkingRgb image, const RetouchParams& p) { return run_warp_stage(c, std::move(image), p); },
      .skin = [](PipelineContext& c, WorkingRgb image, const RetouchParams& p) { return run_skin_stage(c, std::move(image), p); },
      .grade = [](const WorkingRgb& image, const RetouchParams& p) { return grade_preview_gpu_first(image, p); },
  };
}

// The context has no lock of its own; render_full holds the session lock around this call. A
// session's first render may find no difference from prev_params, so the missing colour output is
// what makes it go on.
std::expected<void, EngineError> render_pipeline(PipelineContext& context, const RetouchParams& params,
                                                 const PreviewStages& stages) {
  const std::optional<PipelineSegment> dirty = dirty_segment(context.prev_params, params);
  if (!dirty && context.color_output) return {};
  if (dirty) {
    log_info(kRetouchExecutorLogModule, "[pipeline] 脏段: {}", segment_name(*dirty));
    drop_outputs_from(context, *dirty);
  }
  RenderedNow rendered;
  if (auto ran = run_missing_stages(context, params, stages, rendered); !ran) {
    drop_failed_render(context, rendered);
    return ran;
  }
  // Recorded only after success, so that prev_params describes the outputs in the context and a
  // failed request is tried again in full.
  context.prev_params = params;
  return {};
}

std::expected<bridge::FilledBytes, EngineError> update_preview(int64_t image_id, RetouchParams params,
                                                                bool color_only, const PreviewStages& stages) {
  // Clamped before any comparison, so two requests beyond a limit that end on the same value count
  // as unchanged. The values are this function's own copy.
  clamp_retouch_params(params);
  if (color_only) return render_color_only(image_id, params, stages);
  return render_full(image_id, params, stages);
}

}  // namespace engine
