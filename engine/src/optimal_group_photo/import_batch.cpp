#include "optimal_group_photo/import_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "models/preprocess_budget/decode_memory_gate.h"
#include "optimal_group_photo/import_batch_sizing.h"
#include "optimal_group_photo/import_face_records.h"
#include "optimal_group_photo/import_model_warmup.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"
#include "runtime/panic_message.h"

namespace engine {
namespace {

using BatchClock = std::chrono::steady_clock;
using ImportSlots = std::vector<std::optional<ImportPhotoResult>>;

constexpr uint64_t kBytesPerMebibyte = 1'048'576;

// What the workers of one batch share; it lives on the batch's thread until every worker has returned.
struct ImportBatchState {
  const ImportBatchRequest& request;
  const ImportProgressSink& sink;
  const ImportPhotoFn& import_photo;
  uint64_t task_id;
  FaceProgressRange range;
  DecodeMemoryGate gate;
  ImportDetectorSessions detectors;
  std::shared_ptr<LazyDetectorSessionPool> window_sessions;
  std::shared_ptr<LazyFaceModelLanes> face_lanes;
  std::atomic<size_t> next_photo{0};
  std::atomic<uint32_t> finished{0};
  Poisonable<ImportSlots> slots;
};

EngineError poisoned_lock_error(std::string_view lock) {
  return EngineError{fmt::format("{}: {}", lock, kPoisonedSlotText), {}};
}

ImportPhotoResult import_photo_or_failure(ImportBatchState& batch, const ImportPhotoRequest& request,
                                          const ImportPhotoPoster& poster) {
  try {
    return batch.import_photo(request, poster);
  } catch (...) {
    const std::string display_path = import_display_path(request.input);
    const std::string panic = panic_message_text(std::current_exception());
    log_error(kImportPipelineLogModule, "[ogp 导入] 处理图片异常，已跳过: {} | {}", display_path, panic);
    return failed_photo_result(display_path, fmt::format("处理异常: {}", panic));
  }
}

// The photo's result, or its cancelled result when the task is cancelled before or while it waits.
ImportPhotoResult import_batch_photo(ImportBatchState& batch, size_t photo, uint32_t worker) {
  const bridge::OgpImportPipelineImageInput& input = batch.request.inputs[photo];
  const uint64_t memory = import_memory_request(input);
  if (is_task_cancelled(batch.task_id)) return cancelled_photo_result(import_display_path(input));
  const ImportPhotoPoster poster(batch.sink, input.path, static_cast<uint32_t>(batch.request.inputs.size()),
                                 batch.finished);
  poster.post_import_item("queued", "排队等待", 0.0);
  if (!wait_for_preprocess_budget(batch.gate, memory, true, batch.task_id)) {
    return cancelled_photo_result(import_display_path(input));
  }
  ImportPhotoResult result = import_photo_or_failure(batch,
                                                     ImportPhotoRequest{.input = input,
                                                                        .check_eyes = batch.request.check_eyes,
                                                                        .task_id = batch.task_id,
                                                                        .eye_threshold = batch.request.eye_threshold,
                                                                        .quality_threshold = batch.request.quality_threshold,
                                                                        .range = batch.range,
                                                                        .detector = batch.detectors.for_worker(worker),
                                                                        .window_sessions = batch.window_sessions,
                                                                        .session_turn = photo,
                                                                        .face_lanes = batch.face_lanes},
                                                     poster);
  refresh_preprocess_budget(batch.gate);
  release_decode_memory(batch.gate, memory);
  return result;
}

// Takes the next photo until none is left; every photo taken fills its slot.
void import_batch_worker(ImportBatchState& batch, uint32_t worker) {
  const size_t n = batch.request.inputs.size();
  for (size_t i = batch.next_photo.fetch_add(1); i < n; i = batch.next_photo.fetch_add(1)) {
    ImportPhotoResult result = import_batch_photo(batch, i, worker);
    auto slots = batch.slots.lock();
    (*slots)[i] = std::move(result);
  }
}

// The workers are threads of their own, not tasks on a TBB pool: each blocks for a whole photo while the face
// pipeline's jobs run on the shared TBB stage pools, and workers holding TBB's threads would starve those.
std::expected<void, EngineError> run_batch_workers(ImportBatchState& batch, uint32_t pool_threads) {
  const uint32_t workers = import_worker_count(batch.request.inputs.size(), pool_threads);
  std::vector<std::exception_ptr> failures(workers);
  std::optional<std::string> start_error;
  {
    std::vector<std::jthread> pool;
    pool.reserve(workers);
    try {
      for (uint32_t w = 0; w < workers; ++w) {
        pool.emplace_back([&batch, w, &failure = failures[w]] {
          try {
            import_batch_worker(batch, w);
          } catch (...) {
            failure = std::current_exception();
          }
        });
      }
    } catch (const std::system_error& error) {
      // The workers that did start still take every photo.
      start_error = error.what();
    }
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  if (start_error) return std::unexpected(EngineError{fmt::format("ogp import thread pool: {}", *start_error), {}});
  return {};
}

// The slots in input order as the batch's output.
std::expected<bridge::OgpImportPipelineBatchOutput, EngineError> collect_import_slots(ImportBatchState& batch) {
  auto slots = batch.slots.lock();
  if (slots.poisoned()) return std::unexpected(poisoned_lock_error("ogp import slots mutex"));
  bridge::OgpImportPipelineBatchOutput output;
  for (size_t i = 0; i < slots->size(); ++i) {
    std::optional<ImportPhotoResult>& slot = (*slots)[i];
    if (!slot) return std::unexpected(EngineError{fmt::format("ogp import 缺结果槽 {}", i), {}});
    output.image_results.push_back(std::move(slot->first));
    output.eye_results.push_back(std::move(slot->second));
  }
  return output;
}

// A second detector session when the batch has no single-thread sessions, has photos for two workers and the
// memory guard of `capacity` bytes holds it beside the largest photo.
ImportDetectorSessions open_detector_sessions(const ImportBatchRequest& request, const ImportBatchSteps& steps,
                                              uint64_t capacity, uint32_t pool_threads) {
  if (!steps.open_second_detector) return {};
  uint64_t largest = 0;
  for (const auto& input : request.inputs) largest = std::max(largest, import_memory_request(input));
  const uint32_t workers = import_worker_count(request.inputs.size(), pool_threads);
  if (!second_detector_session_fits(capacity, largest, workers)) return {};
  return ImportDetectorSessions(steps.open_second_detector());
}

// The batch's single-thread detector sessions for every detector run of its photos (whole-photo passes, windows,
// second looks and refinement), opened by the first photo that needs them: as many as wanted while they take at
// most a quarter of the guard's `capacity`, which loses their share; none when fewer than two fit.
std::shared_ptr<LazyDetectorSessionPool> window_session_pool(const ImportBatchSteps& steps, uint64_t& capacity) {
  if (!steps.open_window_sessions) return nullptr;
  const uint32_t sessions = detector_pool_size(capacity, steps.window_sessions_wanted);
  if (sessions == 0) return nullptr;
  capacity -= sessions * kPooledDetectorSessionBytes;
  return std::make_shared<LazyDetectorSessionPool>(
      [open = steps.open_window_sessions, sessions] { return open(sessions); });
}

// The batch's lanes for the eye check of photos with many faces, opened by the first photo that needs them: as
// many as wanted while they take at most an eighth of the guard's `capacity`, which loses their share; none
// without the eye check, without an opener or when fewer than two fit.
std::shared_ptr<LazyFaceModelLanes> face_model_lanes(const ImportBatchRequest& request, const ImportBatchSteps& steps,
                                                     uint64_t& capacity) {
  if (!request.check_eyes || !steps.open_face_lanes) return nullptr;
  const uint32_t lanes = face_model_lane_count(capacity, steps.face_lanes_wanted);
  if (lanes == 0) return nullptr;
  capacity -= lanes * kFaceModelLaneBytes;
  return std::make_shared<LazyFaceModelLanes>([open = steps.open_face_lanes, lanes] { return open(lanes); });
}

// The detector sessions the batch's detector runs went to: the pool's, once it opened any; else the loaded
// detector and the second session when there is one.
uint32_t detector_sessions_used(const ImportBatchState& batch) {
  const size_t pooled = batch.window_sessions ? batch.window_sessions->opened_count() : 0;
  if (pooled > 0) return static_cast<uint32_t>(pooled);
  return batch.detectors.has_second() ? 2 : 1;
}

void warm_up_for(const ImportBatchRequest& request, const ImportBatchSteps& steps) {
  steps.warm_up_face_models();
  if (request.check_eyes) steps.warm_up_eye_models();
}

std::expected<void, EngineError> run_import_photos(const ImportBatchRequest& request, const ImportProgressSink& sink,
                                                   const ImportBatchSteps& steps, uint64_t task_id) {
  warm_up_for(request, steps);
  const PreprocessBudget budget = steps.read_budget();
  const auto start = BatchClock::now();
  const size_t n = request.inputs.size();
  uint64_t capacity = import_budget_capacity(budget.budget, steps.online_cpus());
  std::shared_ptr<LazyDetectorSessionPool> window_sessions = window_session_pool(steps, capacity);
  // The pool serves every detector run, so a second session would stand idle beside it.
  ImportDetectorSessions detectors =
      window_sessions ? ImportDetectorSessions{} : open_detector_sessions(request, steps, capacity, budget.workers);
  if (detectors.has_second()) capacity -= kSecondDetectorSessionBytes;
  std::shared_ptr<LazyFaceModelLanes> face_lanes = face_model_lanes(request, steps, capacity);
  ImportBatchState batch{.request = request,
                         .sink = sink,
                         .import_photo = steps.import_photo,
                         .task_id = task_id,
                         .range = import_progress_range(request.check_eyes),
                         .gate = DecodeMemoryGate(capacity),
                         .detectors = std::move(detectors),
                         .window_sessions = std::move(window_sessions),
                         .face_lanes = std::move(face_lanes),
                         .slots = Poisonable<ImportSlots>(n)};
  if (auto ran = run_batch_workers(batch, budget.workers); !ran) return ran;
  auto output = collect_import_slots(batch);
  if (!output) return std::unexpected(std::move(output.error()));
  log_info(kImportPipelineLogModule,
           "[ogp 导入][perf] 批量完成 images={} wall={:.2f}s workers={} decode_budget_mb={} cancel={} detector_sessions={} "
           "eye_lanes={}",
           n, std::chrono::duration<double>(BatchClock::now() - start).count(), budget.workers,
           budget.budget / kBytesPerMebibyte, is_task_cancelled(task_id), detector_sessions_used(batch),
           batch.face_lanes ? batch.face_lanes->opened_count() : 0);
  return last_ogp_import_result().store(std::move(*output));
}

// Single-thread sessions run on the CPU; on a GPU the loaded models serve every face.
std::function<FaceModelLanes(uint32_t)> face_lanes_opener() {
  if (current_machine_figures().gpu) return {};
  return [](uint32_t count) { return open_face_model_lanes(count, kImportPipelineLogModule); };
}

// Single-thread sessions run on the CPU; a GPU detector serves the windows alone.
std::function<DetectorSessionPool(uint32_t)> window_session_opener() {
  if (current_machine_figures().gpu) return {};
  return [](uint32_t count) { return open_detector_session_pool(count, kImportPipelineLogModule); };
}

}  // namespace

ImportBatchSteps import_batch_steps(ImportPhotoFn import_photo) {
  return ImportBatchSteps{.import_photo = std::move(import_photo),
                          .warm_up_face_models = warm_up_face_models,
                          .warm_up_eye_models = warm_up_eye_models,
                          .read_budget = [] { return compute_preprocess_budget(); },
                          .online_cpus = [] { return current_machine_figures().logical_processors; },
                          .open_second_detector = open_second_face_detector,
                          .open_window_sessions = window_session_opener(),
                          .window_sessions_wanted = wanted_detector_sessions(),
                          .open_face_lanes = face_lanes_opener(),
                          .face_lanes_wanted = wanted_face_model_lanes()};
}

KeptResultSlot<bridge::OgpImportPipelineBatchOutput>& last_ogp_import_result() {
  static NoDestructor<KeptResultSlot<bridge::OgpImportPipelineBatchOutput>> slot("ogp import pipeline lock",
                                                                                  kNoOgpImportResult);
  return slot.get();
}

Poisonable<std::monostate>& ogp_import_batch_guard() {
  static NoDestructor<Poisonable<std::monostate>> guard;
  return guard.get();
}

std::expected<void, EngineError> run_ogp_import_batch(ImportBatchRequest request, ImportProgressSink sink,
                                                      const ImportBatchSteps& steps) {
  auto guard = ogp_import_batch_guard().lock();
  if (guard.poisoned()) return std::unexpected(poisoned_lock_error("ogp import pipeline guard"));
  // Declared after the guard, so that both end before the next batch may start: the sink (its stream closes
  // when it goes) and the task's entry in the registry.
  const ImportProgressSink batch_sink = std::move(sink);
  const RunningTaskGuard task = register_running_task(kOgpImportTaskType);
  if (request.inputs.empty()) return last_ogp_import_result().store({});
  return run_import_photos(request, batch_sink, steps, task.task_id());
}

}  // namespace engine
