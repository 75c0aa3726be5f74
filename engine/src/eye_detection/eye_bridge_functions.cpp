/*
 * Connects the bridge calls to the eye services, passing errors on as values. Whole-photo
 * detection finds the faces itself, while the face-box calls share eye_state_for_face_boxes and
 * differ in how they report progress and hand back the result. The progress variants return no
 * result: they leave it in a shared slot, which the matching take call reads afterwards, so the
 * take must follow a finished run.
 */
#include "eye_detection/eye_bridge_functions.h"

#include "eye_detection/eye_result_slots.h"
#include "eye_detection/ogp_eye_batch.h"
#include "face/detection/face_detection.h"
#include "face/eyes/service.h"
#include "image/open_image.h"
#include "models/registry/loaded_models.h"

namespace engine {
namespace {

constexpr float kDetectionScoreThreshold = 0.5f;
constexpr const char* kFaceDetectionNotLoaded = "人脸检测模型未加载";
constexpr const char* kEyesNotJudged = "左右眼分类失败或 tile 内未匹配到人脸";

}  // namespace

std::expected<bridge::EyeStateResult, EngineError> detect_eye_state(std::string path, float threshold) {
  threshold = normalize_closed_threshold(threshold);
  // The model is looked up before the photo is opened, so a missing model is reported without any
  // decoding, even when the path is bad too.
  const auto detector = get_loaded_model_as<ModelKind::face_detection>(kFaceDetectionModelId);
  if (!detector) return std::unexpected(EngineError{kFaceDetectionNotLoaded, {}});
  auto opened = open_image(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const Rgb8Image image = to_rgb8(std::move(*opened));
  const auto faces = detect_faces_tiled_rgb8(*detector, image, image.width, image.height, kDetectionScoreThreshold);
  if (!faces) return std::unexpected(faces.error());
  const auto judged = classify_detected_faces_eyes(image, *faces, threshold);
  if (!judged) return std::unexpected(judged.error());
  return summarize_eye_state(*judged);
}

std::expected<bridge::EyeStateWithFaceMinOpenResult, EngineError> detect_eye_state_for_face_boxes(
    std::string path, std::vector<bridge::FaceBox> boxes, float threshold) {
  return eye_state_for_face_boxes(path, boxes, nullptr, normalize_closed_threshold(threshold));
}

std::expected<void, EngineError> detect_eye_state_for_face_boxes_with_progress(
    std::string path, std::vector<bridge::FaceBox> boxes, ProgressSinkOf<bridge::ClusterProgress> stream,
    float threshold) {
  // The stream is passed by address and is a parameter of this function, so it stays alive for the
  // whole call. A failed run returns before the store and leaves the slot untouched.
  auto result = eye_state_for_face_boxes(path, boxes, &stream, normalize_closed_threshold(threshold));
  if (!result) return std::unexpected(std::move(result.error()));
  return last_eye_state_result().store(std::move(*result));
}

std::expected<float, EngineError> measure_eye_open_for_face_box(std::string path, bridge::FaceBox box,
                                                                float threshold) {
  // The span views the by-value parameter as a list of one, without a copy; it is valid only
  // during this call.
  const auto result = eye_state_for_face_boxes(path, std::span(&box, 1), nullptr, normalize_closed_threshold(threshold));
  if (!result) return std::unexpected(result.error());
  // An empty list and a first entry without a value both mean that the eyes were not judged. That
  // becomes an error, so a caller cannot mistake it for a probability of 0.
  if (result->min_open_per_face.empty() || !result->min_open_per_face.front()) {
    return std::unexpected(EngineError{kEyesNotJudged, {}});
  }
  return *result->min_open_per_face.front();
}

std::expected<bridge::EyeStateWithFaceMinOpenResult, EngineError> take_eye_state_result_for_face_boxes() {
  return last_eye_state_result().take();
}

std::expected<void, EngineError> detect_ogp_eye_state_batch_with_progress(
    std::vector<bridge::OgpEyeBatchInput> inputs, ProgressSinkOf<bridge::ClusterProgress> stream, float threshold) {
  // The threshold goes through as given because the batch normalizes it itself.
  return detect_ogp_eye_state_batch(inputs, stream, threshold);
}

std::expected<std::vector<bridge::OgpEyeBatchOutput>, EngineError> take_ogp_eye_state_batch_result() {
  return last_ogp_eye_batch().take();
}

}  // namespace engine
