// Bridge functions of closed-eye detection and smart pick's photo analysis.
#pragma once

#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "bridge/records/eye.h"
#include "bridge/records/face.h"
#include "bridge/records/smart_pick.h"

namespace bridge {

// Parameter names inside the signature are documentation: C++ drops them from a function type, so
// matches_declaration compares only types and their order.
template <>
struct Declaration<FunctionId::detect_eye_state> : Declared<EyeStateResult(std::string path, float threshold)> {};
template <>
struct Declaration<FunctionId::detect_eye_state_and_min_open_for_face_bboxes>
    : Declared<EyeStateWithFaceMinOpenResult(std::string path, std::vector<FaceBox> boxes, float threshold)> {};
// The stream stands before the threshold, so an own signature with the stream last does not match.
// The reply carries no value; take_eye_state_detection_result_for_face_boxes declares the same
// result type as the call without progress.
template <>
struct Declaration<FunctionId::detect_eye_state_and_min_open_for_face_bboxes_with_progress>
    : Declared<void(std::string path, std::vector<FaceBox> boxes, StreamOf<ClusterProgress> progress,
                    float threshold)> {};
template <>
struct Declaration<FunctionId::take_eye_state_detection_result_for_face_boxes>
    : Declared<EyeStateWithFaceMinOpenResult()> {};
template <>
struct Declaration<FunctionId::measure_eye_open_for_face_bbox>
    : Declared<float(std::string path, FaceBox box, float threshold)> {};
// Here stream_count is 1 and stream_item is ClusterProgress, while the void result leaves the
// outputs to a second call that takes no arguments.
template <>
struct Declaration<FunctionId::detect_ogp_eye_state_batch_with_progress>
    : Declared<void(std::vector<OgpEyeBatchInput> inputs, StreamOf<ClusterProgress> progress, float threshold)> {};
template <>
struct Declaration<FunctionId::take_ogp_eye_state_batch_result> : Declared<std::vector<OgpEyeBatchOutput>()> {};

template <>
struct Declaration<FunctionId::sp_analyze_image_for_smart_pick>
    : Declared<SpSmartPickAnalysisOutput(std::string path, SpSmartPickAnalysisParams params)> {};

}  // namespace bridge
