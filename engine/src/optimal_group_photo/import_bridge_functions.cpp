/*
 * Connects the bridge calls to the import batch, the model warm-ups and the task registry. A run
 * reports only success or an error; its output waits in the shared result slot until the take call
 * fetches it, so the take has to follow the run.
 */
#include "optimal_group_photo/import_bridge_functions.h"

#include <utility>

#include "optimal_group_photo/import_face_pipeline.h"
#include "optimal_group_photo/import_model_warmup.h"
#include "optimal_group_photo/import_photo_worker.h"
#include "optimal_group_photo/import_stage_pools.h"
#include "runtime/face_task_registry.h"

namespace engine {

ImportBatchSteps real_import_batch_steps() {
  ImportPhotoSteps photo_steps = import_photo_steps(run_import_face_pipeline);
  // Both pool sizes are read each time the steps are built, and must be set before photo_steps
  // moves into the callable below, which then owns it.
  photo_steps.crop_pool_threads = import_crop_pool_threads();
  photo_steps.prep_pool_threads = import_prep_pool_threads();
  return import_batch_steps(
      [photo_steps = std::move(photo_steps)](const ImportPhotoRequest& request, const ImportPhotoPoster& poster) {
        return import_one_photo(request, poster, photo_steps);
      });
}

std::expected<void, EngineError> run_import_pipeline_batch_with_progress(
    std::vector<bridge::OgpImportPipelineImageInput> inputs, float eye_threshold, bool check_eyes,
    float quality_threshold, ProgressSinkOf<bridge::OgpImportImageProgress> progress) {
  // The inputs and the progress stream are moved into the batch call, and the sink owns the
  // stream, so it stays valid for as long as the batch holds that sink.
  return run_ogp_import_batch(
      ImportBatchRequest{.inputs = std::move(inputs),
                         .eye_threshold = eye_threshold,
                         .check_eyes = check_eyes,
                         .quality_threshold = quality_threshold},
      [progress = std::move(progress)](const bridge::OgpImportImageProgress& item) { progress.add(item); },
      real_import_batch_steps());
}

std::expected<bridge::OgpImportPipelineBatchOutput, EngineError> take_import_pipeline_batch_result() {
  return last_ogp_import_result().take();
}

void warm_up_import_models() {
  warm_up_face_models();
  warm_up_eye_models();
}

uint64_t cancel_ogp_import_tasks() { return cancel_tasks_of_type(kOgpImportTaskType); }

}  // namespace engine
