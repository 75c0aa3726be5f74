// One photo of an import batch from its file to its analysis: a camera RAW source developed into its
// working JPEG when that does not exist yet, the photo opened once and handed to the face pipeline, and
// every outcome turned into the photo's result rows. Every photo that gets this far ends with exactly one
// final progress item.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "bridge/records/group_photo_import.h"
#include "bridge/records/image_tools.h"
#include "image/decoded_image.h"
#include "models/registry/model_records.h"
#include "optimal_group_photo/face_progress.h"
#include "optimal_group_photo/import_face_pipeline.h"
#include "optimal_group_photo/import_photo_poster.h"
#include "optimal_group_photo/import_photo_result.h"
#include "optimal_group_photo/progress_ticker.h"
#include "runtime/engine_error.h"

namespace engine {

using ImportFacePipelineFn =
    std::function<std::expected<ImportFacePipelineOutput, std::string>(const ImportFacePipelineInput& input)>;
using RawJpegDeveloper = std::function<std::expected<bridge::ImageDimensions, EngineError>(
    const std::string& raw_path, const std::string& output_path, uint8_t quality)>;
using PhotoOpener = std::function<std::expected<DecodedImage, EngineError>(const std::string& path)>;

// What a photo's work calls; tests replace them.
struct ImportPhotoSteps {
  ImportFacePipelineFn pipeline;
  RawJpegDeveloper develop;
  PhotoOpener open;
  TickSleeper sleeper = sleep_until_tick_or_stop;
  // Thread counts of the shared crop and prep pools, for the photo's performance line.
  uint32_t crop_pool_threads = 0;
  uint32_t prep_pool_threads = 0;
};

// The real development and opening around the given pipeline.
ImportPhotoSteps import_photo_steps(ImportFacePipelineFn pipeline);

struct ImportPhotoRequest {
  bridge::OgpImportPipelineImageInput input;
  bool check_eyes = false;
  uint64_t task_id = 0;
  float eye_threshold = 0.9f;
  float quality_threshold = 0.4f;
  FaceProgressRange range;
  std::shared_ptr<SlotModel> detector;  // the face detector session to use; none: the loaded one
  std::shared_ptr<LazyDetectorSessionPool> window_sessions;  // for the photo's detector runs; none: `detector`
  size_t session_turn = 0;  // the photo's place in its batch: where its runs start among `window_sessions`
  std::shared_ptr<LazyFaceModelLanes> face_lanes;  // for the eye check of many faces; none: the loaded models
};

// The photo shown and reported: the working file when there is one.
std::string import_display_path(const bridge::OgpImportPipelineImageInput& input);

// Never fails: every failure and a cancellation become the photo's result rows.
ImportPhotoResult import_one_photo(const ImportPhotoRequest& request, const ImportPhotoPoster& poster,
                                   const ImportPhotoSteps& steps);

}  // namespace engine
