#include "face/eyes/service.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "face/detection/face_context_square.h"
#include "face/eyes/eye_service_log.h"
#include "face/saliency/saliency.h"
#include "image/decoded_image.h"
#include "image/image_dimensions.h"
#include "image/open_image.h"
#include "models/registry/loaded_models.h"
#include "runtime/logging.h"
#include "runtime/progress_items.h"

namespace engine {
namespace {

constexpr uint64_t kSaliencyMaxPixels = 24'000'000;

size_t decimal_digits(uint64_t value) { return fmt::formatted_size("{}", value); }

// The saliency map when its model is loaded and the photo is small enough; a failure only loses the map.
std::optional<SaliencyMap> saliency_for(const Rgb8Image& image) {
  const auto model = get_loaded_model_as<ModelKind::saliency>(kSaliencyModelId);
  if (!model) return std::nullopt;
  if (uint64_t{image.width} * image.height > kSaliencyMaxPixels) return std::nullopt;
  auto map = run_saliency(*model, to_decoded_image(Rgb8Image(image)));
  if (!map) return std::nullopt;
  return std::move(*map);
}

DetectedFace face_from_box(const FaceBox& box) {
  DetectedFace face;
  face.box = box;
  face.score = 1.0f;
  face.landmarks = default_keypoints_on_box(box);
  return face;
}

void add_closed_regions(bridge::EyeStateResult& state, const FaceEyeResult& face) {
  state.closed_regions.insert(state.closed_regions.end(), face.closed_regions.begin(), face.closed_regions.end());
  state.has_closed_eyes = true;
}

}  // namespace

float normalize_closed_threshold(float threshold) {
  return std::isfinite(threshold) && threshold > 0.0f && threshold < 1.0f ? threshold : kDefaultClosedThreshold;
}

std::string format_progress_count(uint64_t n, uint64_t total) {
  const size_t width = decimal_digits(std::max<uint64_t>(total, 1));
  return fmt::format("{:>{}}/{:>{}}", n, width, total, width);
}

bridge::ClusterProgress eye_detection_progress_item(uint64_t current, uint64_t total, std::string message,
                                                    double fraction) {
  return {"eye_detection", current, total == 0 ? 1 : total, clamp_fraction(fraction), std::move(message)};
}

void emit_eye_detection_progress(const ProgressSink& stream, uint64_t current, uint64_t total, std::string message,
                                 double fraction) {
  stream.add(eye_detection_progress_item(current, total, std::move(message), fraction));
}

std::expected<LoadedEyeModels, EngineError> load_eye_models() {
  LoadedEyeModels models{get_loaded_model_as<ModelKind::eye_classifier>("eye_classifier"), nullptr};
  if (!models.classifier) return std::unexpected(EngineError{kEyeClassifierNotLoaded, {}});
  models.face_mesh = get_loaded_model_as<ModelKind::face_mesh>("face_mesh");
  if (!models.face_mesh) return std::unexpected(EngineError{kFaceMeshNotLoaded, {}});
  return models;
}

std::expected<PhotoEyeResults, EngineError> classify_detected_faces_eyes(const Rgb8Image& image,
                                                                         std::span<const DetectedFace> faces,
                                                                         float threshold) {
  threshold = normalize_closed_threshold(threshold);
  const auto models = load_eye_models();
  if (!models) return std::unexpected(models.error());
  PhotoEyeResults results{{}, static_cast<int32_t>(faces.size()), image.width, image.height};
  if (faces.empty()) return results;

  const std::optional<SaliencyMap> saliency = saliency_for(image);
  results.faces.reserve(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    results.faces.push_back(classify_face_eyes(i, faces[i], image, {}, threshold, image.width, image.height,
                                               saliency ? &*saliency : nullptr, models->view()));
  }
  return results;
}

bridge::EyeStateResult summarize_eye_state(const PhotoEyeResults& results) {
  bridge::EyeStateResult state{false, results.face_count, {}, results.width, results.height};
  for (const FaceEyeResult& face : results.faces) {
    if (face.on_subject && face.closed) add_closed_regions(state, face);
  }
  return state;
}

std::expected<bridge::EyeStateWithFaceMinOpenResult, EngineError> eye_state_for_face_boxes(
    const std::string& path, std::span<const FaceBox> boxes, const ProgressSink* stream, float threshold) {
  bridge::EyeStateWithFaceMinOpenResult result;
  const uint64_t total = boxes.size();
  if (boxes.empty()) {
    const auto size = read_image_dimensions(path);
    if (!size) return std::unexpected(size.error());
    result.eye_state.image_width = size->width;
    result.eye_state.image_height = size->height;
    return result;
  }
  auto opened = open_image(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const Rgb8Image image = to_rgb8(std::move(*opened));
  const auto models = load_eye_models();
  if (!models) return std::unexpected(models.error());

  result.eye_state = {false, static_cast<int32_t>(total), {}, image.width, image.height};
  for (size_t i = 0; i < boxes.size(); ++i) {
    const double divisor = static_cast<double>(std::max<uint64_t>(total, 1));
    if (stream != nullptr) {
      emit_eye_detection_progress(*stream, i + 1, total,
                                  fmt::format("正在检查第 {} 个人脸是否闭眼", format_progress_count(i + 1, total)),
                                  static_cast<double>(i) / divisor);
    }
    const DetectedFace face = face_from_box(boxes[i]);
    auto crop = crop_face_context_square(image, face);
    if (!crop) {
      log_debug(kEyeServiceLogModule, "[ogp] 闭眼 tile 裁剪失败 face#{}: {}", i, crop.error().text());
      result.min_open_per_face.push_back(std::nullopt);
      result.closed_per_face.push_back(false);
      continue;
    }
    const FaceEyeResult judged = classify_face_eyes(0, face, image, std::span<const FaceRoiCrop>(&*crop, 1), threshold,
                                                    image.width, image.height, nullptr, models->view());
    if (judged.closed) add_closed_regions(result.eye_state, judged);
    result.min_open_per_face.push_back(judged.min_open_prob);
    result.closed_per_face.push_back(judged.closed);
    if (stream != nullptr) {
      emit_eye_detection_progress(*stream, i + 1, total,
                                  fmt::format("第 {} 个人脸：闭眼检查已完成", format_progress_count(i + 1, total)),
                                  static_cast<double>(i + 1) / divisor);
    }
  }
  return result;
}

}  // namespace engine
