// An import batch: the photos analysed by worker threads that each take the next photo, under a shared
// decode memory budget, with every photo's result in its own slot, and the batch's output kept until the
// app takes it. Batches run one after another.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <variant>
#include <vector>

#include "bridge/records/group_photo_import.h"
#include "runtime/kept_result_slot.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "face/detection/detector_session_pool.h"
#include "optimal_group_photo/import_detector_sessions.h"
#include "optimal_group_photo/import_photo_poster.h"
#include "optimal_group_photo/import_photo_result.h"
#include "optimal_group_photo/import_photo_worker.h"
#include "runtime/engine_error.h"
#include "runtime/poisonable.h"

namespace engine {

inline constexpr const char* kNoOgpImportResult = "无 OGP 导入流水线结果";

struct ImportBatchRequest {
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  float eye_threshold = 0.9f;
  bool check_eyes = false;
  float quality_threshold = 0.4f;
};

using ImportPhotoFn = std::function<ImportPhotoResult(const ImportPhotoRequest& request, const ImportPhotoPoster& poster)>;

// What a batch calls; tests replace them.
struct ImportBatchSteps {
  ImportPhotoFn import_photo;
  std::function<void()> warm_up_face_models;
  std::function<void()> warm_up_eye_models;
  std::function<PreprocessBudget()> read_budget;
  std::function<uint32_t()> online_cpus;
  SecondDetectorOpener open_second_detector;  // empty: one detector session
  // Opens that many single-thread detector sessions for the photos' detector runs (whole-photo passes, windows,
  // refinement of faces); empty: none (a GPU detector, or tests).
  std::function<DetectorSessionPool(uint32_t count)> open_window_sessions;
  uint32_t window_sessions_wanted = 0;  // before the memory guard has its say
  // Opens that many lanes of single-thread eye-check sessions for photos with many faces; empty: none.
  std::function<FaceModelLanes(uint32_t count)> open_face_lanes;
  uint32_t face_lanes_wanted = 0;  // before the memory guard has its say
};

// The models' warm-ups, the machine's budget and CPUs, the second detector session and the single-thread sessions
// for windows and refinement around the given photo work.
ImportBatchSteps import_batch_steps(ImportPhotoFn import_photo);

// Lock error "ogp import pipeline lock: {}"; empty: "无 OGP 导入流水线结果".
KeptResultSlot<bridge::OgpImportPipelineBatchOutput>& last_ogp_import_result();

// Held for the whole of a batch, so that a second batch waits for the first.
Poisonable<std::monostate>& ogp_import_batch_guard();

// Runs the whole batch and stores its output, also when it was cancelled (its cancelled photos carry
// "任务已取消"); a batch that fails stores nothing.
std::expected<void, EngineError> run_ogp_import_batch(ImportBatchRequest request, ImportProgressSink sink,
                                                      const ImportBatchSteps& steps);

}  // namespace engine
