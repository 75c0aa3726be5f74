// The eye state of whole photos: every face judged by classify_face_eyes and gathered into the records
// the app reads, for faces the engine detects and for face boxes the app already knows.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/eye.h"
#include "face/detection/detected_face.h"
#include "face/eyes/face_eye_classification.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

inline constexpr float kDefaultClosedThreshold = 0.9f;
inline constexpr const char* kEyeClassifierNotLoaded = "闭眼检测模型未加载";
inline constexpr const char* kFaceMeshNotLoaded = "FaceMesh模型未加载";

// A finite threshold strictly between 0 and 1 as it is; anything else 0.9.
float normalize_closed_threshold(float threshold);

// "n/total", both right-aligned to the digit count of max(total, 1): 3 of 12 gives " 3/12".
std::string format_progress_count(uint64_t n, uint64_t total);

// Stage "eye_detection"; a total of 0 goes out as 1, the fraction clamped into 0..1.
bridge::ClusterProgress eye_detection_progress_item(uint64_t current, uint64_t total, std::string message,
                                                    double fraction);
void emit_eye_detection_progress(const ProgressSink& stream, uint64_t current, uint64_t total, std::string message,
                                 double fraction);

// The two models every eye check needs. Errors: "闭眼检测模型未加载", "FaceMesh模型未加载".
struct LoadedEyeModels {
  std::shared_ptr<SlotModel> classifier;
  std::shared_ptr<SlotModel> face_mesh;
  EyeModels view() const { return {*classifier, face_mesh.get()}; }
};
std::expected<LoadedEyeModels, EngineError> load_eye_models();

// The faces of one photo judged in order.
struct PhotoEyeResults {
  std::vector<FaceEyeResult> faces;
  int32_t face_count = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Checks the eye models, builds the saliency map (when the saliency model is loaded, there are faces and
// the photo has at most 24,000,000 pixels; a failure there only means no map) and judges every face.
std::expected<PhotoEyeResults, EngineError> classify_detected_faces_eyes(const Rgb8Image& image,
                                                                         std::span<const DetectedFace> faces,
                                                                         float threshold);

// Closed when a face on the subject is closed; the regions of exactly those faces, in face order.
bridge::EyeStateResult summarize_eye_state(const PhotoEyeResults& results);

// One judgement per box, in box order, with one progress item before and one after each box when a
// stream is given. Without boxes only the photo's size is read. The threshold comes normalised.
std::expected<bridge::EyeStateWithFaceMinOpenResult, EngineError> eye_state_for_face_boxes(
    const std::string& path, std::span<const FaceBox> boxes, const ProgressSink* stream, float threshold);

}  // namespace engine
