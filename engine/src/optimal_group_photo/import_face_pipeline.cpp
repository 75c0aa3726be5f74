/*
 * Turns one opened photo into its finished faces, embeddings, eye results and timings. The calling
 * thread detects the faces, hands them to four stage threads linked by channels, collects one
 * outcome per face, joins the threads and only then builds the output. Faces flow crop, refine,
 * prep, enrich, and a skipped face still yields an outcome, so the outcome count shows whether the
 * run is complete. Models, settings, progress and time sums live in one shared `ImportFaceStages`.
 * Cancellation is checked before and after detection, and again while outcomes are collected.
 */
#include "optimal_group_photo/import_face_pipeline.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "face/eyes/eye_batch_output.h"
#include "face/preprocess/face_diag_stats.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/import_face_detection.h"
#include "optimal_group_photo/import_outcome_collection.h"
#include "optimal_group_photo/import_photo_result.h"
#include "optimal_group_photo/import_photo_sessions.h"
#include "optimal_group_photo/import_stage_threads.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using PipelineClock = std::chrono::steady_clock;
using PipelineResult = std::expected<ImportFacePipelineOutput, std::string>;

constexpr std::string_view kDetectorNotLoaded = "人脸检测模型未加载";
constexpr std::string_view kNoFacesStage = "enrich";
constexpr std::string_view kNoFacesLabel = "未发现人脸";

struct StageJoinTexts {
  std::string_view name;     // in the waiting log line
  std::string_view failure;  // the call's error when the stage failed
};
// Looked up by a thread's position in `ImportStageThreads::threads`, so the entries must stay in
// join order, crop, refine, prep, enrich, and not in the order the threads start.
constexpr std::array<StageJoinTexts, 4> kStageJoinTexts{{
    {"crop", "裁剪线程异常退出"},
    {"refine", "refine 线程异常退出"},
    {"prep", "预处理线程异常退出"},
    {"gpu enrich", "GPU enrich 线程异常退出"},
}};

double ms_since(PipelineClock::time_point start) {
  return std::chrono::duration<double, std::milli>(PipelineClock::now() - start).count();
}

// An input without a poster simply gets no progress; the run itself is unaffected.
void post_item(const ImportFacePipelineInput& input, std::string_view stage, std::string_view label, double fraction) {
  if (input.post) input.post(stage, label, fraction);
}

bool cancelled(const ImportFacePipelineInput& input) { return is_task_cancelled(input.task_id); }

PipelineResult cancelled_result() { return std::unexpected(std::string(kImportCancelledText)); }

// A model counts only under its own kind. The faces refine on the batch's single-thread sessions, in the photo's
// turn, when it has them, else on the photo's detector session.
ImportFaceModels look_up_import_face_models(const ImportFacePipelineInput& input, std::shared_ptr<SlotModel> detector) {
  const bool check_eyes = input.check_eyes;
  ImportFaceModels models;
  models.detector = std::move(detector);
  models.refine_sessions = photo_detector_sessions(input.window_sessions, input.session_turn);
  models.landmark_106 = get_loaded_model_as<ModelKind::landmark_106>("landmark_106");
  // A missing model here is a warning and not an error: the run goes on, and only the detector is
  // required.
  if (!models.landmark_106) log_warn(kImportPipelineLogModule, "[ogp 导入] 106 点模型未加载，跳过五官标记");
  // Leaves both eye models and the lanes null, so a photo without the eye check cannot cause the
  // lanes to be opened.
  if (!check_eyes) return models;
  models.eye_classifier = get_loaded_model_as<ModelKind::eye_classifier>("eye_classifier");
  if (!models.eye_classifier) log_warn(kImportPipelineLogModule, "[ogp 导入] 闭眼检测模型未加载，将跳过闭眼检查");
  models.face_mesh = get_loaded_model_as<ModelKind::face_mesh>("face_mesh");
  if (!models.face_mesh) log_warn(kImportPipelineLogModule, "[ogp 导入] FaceMesh 模型未加载，将跳过闭眼检查");
  // Handed over unopened: the enrich stage opens them, and only for a photo with at least
  // `kFacesForModelLanes` faces and both eye models at hand.
  models.eye_lanes = input.face_lanes;
  return models;
}

// `detected` counts the faces left by the size filter, `kept` those that came through the stages:
// with 30 faces of which 3 are skipped, the callers pass 30 and 27. Both are narrowed to 32 bits.
bridge::OgpImportDetectDiag detect_diag(uint64_t detected, uint64_t kept, ImportDetectionChoice choice) {
  return bridge::OgpImportDetectDiag{static_cast<uint32_t>(detected), static_cast<uint32_t>(kept), choice.tiled,
                                     choice.scale};
}

ImportFacePipelineOutput no_faces_output(const ImportFacePipelineInput& input, ImportDetectionChoice choice,
                                         double detect_ms) {
  // Same fraction as the item the caller posted just before, so only the stage and label change
  // and the progress does not move.
  if (input.check_eyes) post_item(input, kNoFacesStage, kNoFacesLabel, input.range.det_start + input.range.det_span);
  ImportFacePipelineOutput output;
  output.eye_output = eye_output_for_path(input.path);
  output.detect_diag = detect_diag(0, 0, choice);
  output.detect = detect_ms;
  return output;
}

// The four stage threads of a run, in join order, and the crop stage's wall time once it has ended.
struct ImportStageThreads {
  std::vector<std::unique_ptr<ImportStageThread>> threads;
  // Shared with the crop thread's body, which writes it when the stage returns; read only after
  // the joins, so the two accesses cannot overlap.
  std::shared_ptr<double> crop_wall = std::make_shared<double>(0);
};

// Starts the stages with their channel ends; the caller keeps only the receiver of the outcomes, so that
// every channel disconnects as soon as its last producer is gone.
ImportStageThreads start_stage_threads(const ImportFacePipelineInput& input, std::shared_ptr<ImportFaceStages> stages,
                                       std::vector<DetectedFace> faces, ChannelReceiver<FaceOutcome>& outcomes_in) {
  // Taken before `faces` is moved into the crop body; it sizes the outcomes channel further down.
  const size_t face_count = faces.size();
  const ImportPipelineProbe& probe = input.seams.probe;
  ImportStageThreads run;
  auto start = [&](ImportStage stage, std::move_only_function<void()> body) {
    run.threads.push_back(std::make_unique<ImportStageThread>(stage, probe, std::move(body)));
  };

  auto [tiles_out, tiles_in] = make_bounded_channel<FaceTile>(kImportFacesInFlight);
  // Slots travel against the faces: refine holds the sending end and gives a slot back for each
  // tile it takes, which makes room for another crop.
  auto [crop_slots_out, crop_slots_in] = init_import_slots();
  start(ImportStage::crop, [stages, faces = std::move(faces), slots = std::move(crop_slots_in), tiles = std::move(tiles_out),
                            probe, wall = run.crop_wall]() mutable {
    *wall = crop_stage(stages, std::move(faces), std::move(slots), std::move(tiles), probe);
  });
  auto [refined_out, refined_in] = make_bounded_channel<RefinedFace>(kImportFacesInFlight);
  auto [prepared_out, prepared_in] = make_bounded_channel<PreparedImportFace>(kImportFacesInFlight);
  // Unlike a crop slot, which returns when its tile is taken, a prep slot returns only after
  // enrich is done with the face, so these slots also cover the faces being enriched.
  auto [prep_slots_out, prep_slots_in] = init_import_slots();
  start(ImportStage::prep, [stages, refined = std::move(refined_in), slots = std::move(prep_slots_in),
                            prepared = std::move(prepared_out)]() mutable {
    prep_stage(stages, std::move(refined), std::move(slots), std::move(prepared));
  });
  // Room for one outcome per face, so refine and enrich can report without waiting for the
  // collector to read.
  auto [outcomes_out, receiver] = make_bounded_channel<FaceOutcome>(face_count);
  outcomes_in = std::move(receiver);
  // Refine gets a copy of the outcomes sender because it reports the faces it skips itself. The
  // copy has to be made before the enrich stage below moves the original away.
  start(ImportStage::refine, [stages, tiles = std::move(tiles_in), refined = std::move(refined_out), outcomes = outcomes_out,
                              slots = std::move(crop_slots_out)]() mutable {
    refine_stage(*stages, std::move(tiles), std::move(refined), std::move(outcomes), std::move(slots));
  });
  start(ImportStage::enrich, [stages, prepared = std::move(prepared_in), outcomes = std::move(outcomes_out),
                              slots = std::move(prep_slots_out)]() mutable {
    enrich_stage(*stages, std::move(prepared), std::move(outcomes), std::move(slots));
  });
  // Started as crop, prep, refine, enrich; joined as crop, refine, prep, enrich.
  std::swap(run.threads[1], run.threads[2]);
  return run;
}

// Joins in order; the first failed stage's text, the stages after it left to end on their own.
std::optional<std::string_view> join_stage_threads(ImportStageThreads& run, std::string_view file) {
  for (size_t i = 0; i < run.threads.size(); ++i) {
    log_info(kImportPipelineLogModule, "[ogp 导入] {} 等待 {} 结束", file, kStageJoinTexts[i].name);
    // Returns with the later threads still unjoined, so the caller has to finish the job. If
    // refine fails, i is 1, and prep and enrich have not been joined yet.
    if (!run.threads[i]->join()) return kStageJoinTexts[i].failure;
  }
  return std::nullopt;
}

void join_ignoring_failures(ImportStageThreads& run) {
  // Also runs after a partial `join_stage_threads`, so it joins some threads a second time;
  // `ImportStageThread::join` must allow that.
  for (auto& thread : run.threads) (void)thread->join();
}

ImportFacePipelineOutput assemble_output(const ImportFacePipelineInput& input, const ImportFaceStages& stages,
                                         ImportOutcomeCollection& collection, ImportDetectionChoice choice,
                                         uint64_t n) {
  ImportFacePipelineOutput output;
  std::vector<FaceEyeResult> eye_results;
  for (FinishedFace& face : collection.take_finished_in_order()) {
    // Faces and features are pushed in pairs, so the same index means the same face in both lists.
    output.faces.push_back(std::move(face.face));
    output.features.push_back(std::move(face.embedding));
    // Faces without an eye result add nothing, so `eye_results` can be shorter than `faces` and
    // its positions do not match theirs.
    if (face.eyes) eye_results.push_back(std::move(*face.eyes));
  }
  output.eye_output = input.check_eyes ? build_ogp_eye_batch_output(input.path, input.photo->width, input.photo->height,
                                                                    eye_results, stages.eye_notice.text())
                                       : eye_output_for_path(input.path);
  output.detect_diag = detect_diag(n, output.faces.size(), choice);
  output.det_faces = n;
  // Sums over faces that may have been worked on side by side, so a sum can exceed the time that
  // passed. `detect` and `crop_wall` are left for the caller to fill.
  output.refine = stages.times.refine.total();
  output.prep_sum = stages.times.prep_sum.total();
  output.embed = stages.times.embed.total();
  output.lm106 = stages.times.lm106.total();
  output.eye = stages.times.eye.total();
  return output;
}

// The per-face part: stages, collection, joins and the photo's result.
PipelineResult run_face_stages(const ImportFacePipelineInput& input, std::shared_ptr<SlotModel> detector,
                               ImportFaceDetection detection, double detect_ms) {
  // Read before the faces are moved into the stages. It is above zero, since the caller answers an
  // empty detection itself.
  const uint64_t n = detection.faces.size();
  const std::string_view file = file_name_for_log(input.path);
  auto stages = std::make_shared<ImportFaceStages>(
      ImportFaceSettings{input.task_id, input.path, input.quality_threshold, input.eye_threshold, input.check_eyes},
      detection.photo, look_up_import_face_models(input, std::move(detector)), input.post, input.range, n);

  ChannelReceiver<FaceOutcome> outcomes;
  ImportStageThreads run = start_stage_threads(input, stages, std::move(detection.faces), outcomes);
  // However the call ends, no crop or alignment job of this photo is left on the shared pools.
  struct JobsWait {
    // Refers into `stages`, which is declared earlier and therefore destroyed later, so the
    // reference is still valid when the destructor waits.
    ImportJobsInFlight& jobs;
    ~JobsWait() { jobs.wait_until_none(); }
  } jobs_wait{stages->jobs};
  ImportOutcomeCollection collection(n);
  // True means the task was cancelled. That outranks any stage failure, so the join results are
  // dropped, but the joins still come before the return: the cancelled answer promises that every
  // stage thread has ended.
  if (collect_face_outcomes(outcomes, collection, input.task_id)) {
    outcomes.close();
    join_ignoring_failures(run);
    return cancelled_result();
  }

  const uint64_t collected = collection.size();
  // A face ticks the progress before its outcome is sent, so every outcome collected is already
  // counted here.
  const uint32_t faces_done = stages->progress.faces_done();
  log_info(kImportPipelineLogModule, "[ogp 导入] {} outcome={}/{} faces_done={} 进入收尾", file, collected, n, faces_done);
  // Only warned about for now: the joins below may find the stage that failed, and its text says
  // more than the bare counts.
  if (collected < n || faces_done < n) {
    log_warn(kImportPipelineLogModule, "[ogp 导入] {} 人脸流水线未收齐 outcome={}/{} faces_done={}", file, collected, n,
             faces_done);
  }
  post_item(input, kFacesStage, kSortingDetectionsLabel,
            face_progress_fraction(input.range, std::min<uint64_t>(faces_done, n), n));
  if (const auto failure = join_stage_threads(run, file)) {
    // The other stages end by disconnection once the outcomes are dropped; none may outlive the call, since
    // they hold models that the process may be tearing down by then.
    outcomes.close();
    join_ignoring_failures(run);
    return std::unexpected(std::string(*failure));
  }
  log_info(kImportPipelineLogModule, "[ogp 导入] {} 流水线收尾完成", file);
  // Reached when all stages joined cleanly. Only missing outcomes fail the photo: 30 outcomes for
  // 30 faces with 5 skipped give 25 faces, while 28 outcomes for 30 faces give an error and no
  // faces at all.
  if (collected < n) {
    return std::unexpected(fmt::format("人脸流水线未完成: outcome {}/{} faces_done {}", collected, n, faces_done));
  }

  // Must follow the joins, as the time sums and the crop wall time are final only once the stages
  // have ended.
  ImportFacePipelineOutput output = assemble_output(input, *stages, collection, detection.choice, n);
  output.detect = detect_ms;
  output.crop_wall = *run.crop_wall;
  return output;
}

}  // namespace

PipelineResult run_import_face_pipeline(const ImportFacePipelineInput& input) {
  if (cancelled(input)) return cancelled_result();
  // Started before the model look-up, so the reported detection time includes it.
  const auto start = PipelineClock::now();
  const std::shared_ptr<SlotModel> detector =
      input.detector ? input.detector : get_loaded_model_as<ModelKind::face_detection>("face_detection");
  if (!detector) return std::unexpected(std::string(kDetectorNotLoaded));

  auto detection = detect_import_faces(input, *detector);
  if (!detection) return std::unexpected(std::move(detection.error()));
  const double detect_ms = ms_since(start);
  // Catches a cancel that arrived during detection, before any stage thread is started.
  if (cancelled(input)) return cancelled_result();
  post_item(input, kFacesStage, kSortingDetectionsLabel, input.range.det_start + input.range.det_span);
  const uint64_t n = detection->faces.size();
  if (n == 0) return no_faces_output(input, detection->choice, detect_ms);
  log_info(kImportPipelineLogModule, "[ogp 导入] {} 检测 {} 张脸，启动逐脸流水线", file_name_for_log(input.path), n);
  return run_face_stages(input, detector, std::move(*detection), detect_ms);
}

}  // namespace engine
