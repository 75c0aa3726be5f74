// The one thread of a face job that runs the recognition model: it takes one prepared photo at a time off
// the job's channel, embeds its faces in order and turns the photo into an ImageFaceResult.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

#include "bridge/records/face.h"
#include "face_cluster/batch_job/pipeline_timing.h"
#include "face_cluster/batch_job/prepared_image_channel.h"
#include "face_cluster/preprocess/detection_progress.h"
#include "models/registry/model_records.h"
#include "models/session_runner.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

using FaceEmbedder = std::function<std::expected<std::vector<float>, EngineError>(const ModelInputTensor&)>;

// run_face_recognition on the model.
FaceEmbedder recognition_embedder(std::shared_ptr<SlotModel> model);

struct EmbeddingConsumerInput {
  uint64_t image_count = 0;
  uint64_t task_id = 0;
  FaceEmbedder embed;
  PreparedImageReceiver receiver;  // released when the consumer returns
};

// The batch job's consumer: adds channel wait, embedding time and faces embedded to `timing`, and the
// photo's 1000 embedding units to `progress`, reporting after every face. Stops after image_count photos,
// on a closed channel, or before the next photo once the task is cancelled. Results in arrival order.
std::vector<bridge::ImageFaceResult> run_embedding_consumer(EmbeddingConsumerInput input, PipelineTiming& timing,
                                                            DetectionProgress& progress);

// The target-person job's consumer: no timing; after each photo a "detecting" item with the photos
// handled so far and progress done ÷ n × 0.85.
std::vector<bridge::ImageFaceResult> run_target_person_embedding_consumer(EmbeddingConsumerInput input,
                                                                          const ProgressSink& sink);

}  // namespace engine
