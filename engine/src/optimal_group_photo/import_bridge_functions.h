// The bridge functions of the group-photo import batch: the batch with its progress stream, the take of its
// output, the models' warm-up and the cancellation of running batches.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "bridge/records/group_photo_import.h"
#include "optimal_group_photo/import_batch.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

// The batch's real steps: the face pipeline, the shared pools' sizes, the warm-ups, the machine's budget.
ImportBatchSteps real_import_batch_steps();

// ogpRunImportPipelineBatchWithProgress: the output goes to the import's result slot.
std::expected<void, EngineError> run_import_pipeline_batch_with_progress(
    std::vector<bridge::OgpImportPipelineImageInput> inputs, float eye_threshold, bool check_eyes,
    float quality_threshold, ProgressSinkOf<bridge::OgpImportImageProgress> progress);

// ogpTakeImportPipelineBatchResult.
std::expected<bridge::OgpImportPipelineBatchOutput, EngineError> take_import_pipeline_batch_result();

// ogpWarmupImportModels: each warm-up at most once per process.
void warm_up_import_models();

// cancelOgpImportTasks: what the cancellation of the "ogp_import" tasks reports.
uint64_t cancel_ogp_import_tasks();

}  // namespace engine
