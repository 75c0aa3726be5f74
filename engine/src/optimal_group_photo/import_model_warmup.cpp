/*
 * Runs each loaded model once on an input of zeros and logs how long the group took. The face
 * group and the eye group each have a guard of their own, so either can be warmed without the
 * other. Within a group the models run one after another on the calling thread, and a model that
 * the registry does not return as its kind is passed over without a message.
 */
#include "optimal_group_photo/import_model_warmup.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "face/detection/face_detection.h"
#include "face/eyes/eye_classifier.h"
#include "face/eyes/eye_segmentation.h"
#include "face/landmark/landmark_106.h"
#include "face/quality/face_quality.h"
#include "face/recognition/face_recognition.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/import_face_records.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr uint32_t kWarmupDetectorSide = 640;
constexpr uint32_t kWarmupFaceSide = 112;
constexpr uint32_t kWarmupLandmarkSide = 192;
constexpr uint32_t kWarmupEyeClassifierSide = 224;
constexpr uint32_t kWarmupFaceMeshSide = 256;
constexpr float kWarmupDetectThreshold = 0.4f;

// The product is taken in size_t, so it is not limited to 32 bits. A side of 640 gives 640 × 640 ×
// 3 = 1,228,800 bytes.
Rgb8Image zero_rgb8_square(uint32_t side) { return Rgb8Image{side, side, std::vector<uint8_t>(size_t{side} * side * 3, 0)}; }

// Results and errors are of no interest: the run itself is the point.
void warm_face_detection() {
  if (const auto model = get_loaded_model_as<ModelKind::face_detection>("face_detection")) {
    (void)detect_faces_tiled_rgb8(*model, zero_rgb8_square(kWarmupDetectorSide), kWarmupDetectorSide, kWarmupDetectorSide,
                                  kWarmupDetectThreshold);
  }
}

void warm_face_recognition() {
  if (const auto model = get_loaded_model_as<ModelKind::face_recognition>(kFaceRecognitionModelId)) {
    const size_t plane = size_t{kWarmupFaceSide} * kWarmupFaceSide;
    // Planar layout, one batch of three channel planes: 3 × 112 × 112 = 37,632 floats, which must
    // match the shape given beside them.
    const ModelInputTensor zeros{{1, 3, kWarmupFaceSide, kWarmupFaceSide}, std::vector<float>(3 * plane, 0.0f)};
    (void)run_face_recognition(*model, zeros);
  }
}

void warm_face_quality() {
  if (const auto model = get_loaded_model_as<ModelKind::face_quality>(kFaceQualityModelId)) {
    // The same 37,632 floats as for recognition, but handed over as an RGB32F image instead of a
    // tensor with a shape.
    const DecodedImage zeros{kWarmupFaceSide, kWarmupFaceSide, PixelLayout::RGB32F,
                             std::vector<float>(size_t{kWarmupFaceSide} * kWarmupFaceSide * 3, 0.0f)};
    (void)run_face_quality(*model, zeros);
  }
}

void warm_landmark_106() {
  if (const auto model = get_loaded_model_as<ModelKind::landmark_106>("landmark_106")) {
    (void)run_landmark_106(*model, zero_rgb8_square(kWarmupLandmarkSide));
  }
}

void warm_eye_classifier() {
  if (const auto model = get_loaded_model_as<ModelKind::eye_classifier>("eye_classifier")) {
    (void)run_eye_classifier(*model->slot, zero_rgb8_square(kWarmupEyeClassifierSide));
  }
}

void warm_face_mesh() {
  if (const auto model = get_loaded_model_as<ModelKind::face_mesh>("face_mesh")) {
    (void)eye_segmentation_for_face(*model->slot, zero_rgb8_square(kWarmupFaceMeshSide));
  }
}

void warm_face_rows() {
  warm_face_detection();
  warm_face_recognition();
  warm_face_quality();
  warm_landmark_106();
}

void warm_eye_rows() {
  warm_eye_classifier();
  warm_face_mesh();
}

// The rows once per guard, then `done` with the whole milliseconds they took. Later callers return at once,
// or wait while the first is still running.
void run_warmup_once(std::once_flag& once, void (*rows)(), std::string_view done) {
  // If rows throws, call_once leaves the guard unset: the exception reaches this caller, nothing
  // is logged, and the next caller runs the rows again.
  std::call_once(once, [&] {
    const auto start = std::chrono::steady_clock::now();
    rows();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The cast cuts off the fraction, so 1999.9 ms is logged as 1999.
    log_info(kImportPipelineLogModule, "{} {}ms", done,
             std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  });
}

}  // namespace

void warm_up_face_models() {
  // A guard local to this function: sharing one with the eye models would make whichever group
  // came second skip its rows.
  static std::once_flag once;
  run_warmup_once(once, warm_face_rows, "[ogp 导入] 逐脸模型预热完成");
}

void warm_up_eye_models() {
  static std::once_flag once;
  run_warmup_once(once, warm_eye_rows, "[ogp 导入] 闭眼模型预热完成");
}

}  // namespace engine
