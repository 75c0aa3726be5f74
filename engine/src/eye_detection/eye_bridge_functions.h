// The bodies of the eye-state bridge functions, in their wire argument order.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/eye.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

// detectEyeState: faces detected at score 0.5, then judged; faces off the subject never close the photo.
std::expected<bridge::EyeStateResult, EngineError> detect_eye_state(std::string path, float threshold);

// detectEyeStateAndMinOpenForFaceBboxes.
std::expected<bridge::EyeStateWithFaceMinOpenResult, EngineError> detect_eye_state_for_face_boxes(
    std::string path, std::vector<bridge::FaceBox> boxes, float threshold);

// detectEyeStateAndMinOpenForFaceBboxesWithProgress: the result goes to LAST_EYE_STATE_RESULT.
std::expected<void, EngineError> detect_eye_state_for_face_boxes_with_progress(
    std::string path, std::vector<bridge::FaceBox> boxes, ProgressSinkOf<bridge::ClusterProgress> stream,
    float threshold);

// measureEyeOpenForFaceBbox: the box's lower eye-open probability.
std::expected<float, EngineError> measure_eye_open_for_face_box(std::string path, bridge::FaceBox box,
                                                                float threshold);

// takeEyeStateDetectionResultForFaceBoxes.
std::expected<bridge::EyeStateWithFaceMinOpenResult, EngineError> take_eye_state_result_for_face_boxes();

// detectOgpEyeStateBatchWithProgress: the results go to LAST_OGP_EYE_BATCH.
std::expected<void, EngineError> detect_ogp_eye_state_batch_with_progress(
    std::vector<bridge::OgpEyeBatchInput> inputs, ProgressSinkOf<bridge::ClusterProgress> stream, float threshold);

// takeOgpEyeStateBatchResult.
std::expected<std::vector<bridge::OgpEyeBatchOutput>, EngineError> take_ogp_eye_state_batch_result();

}  // namespace engine
