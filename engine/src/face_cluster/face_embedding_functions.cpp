#include "face_cluster/face_embedding_functions.h"

#include "face/recognition/aligned_face.h"
#include "face/recognition/face_recognition.h"
#include "image/open_image.h"
#include "image/rgb8_image.h"
#include "image/rgb8_to_rgba_f32.h"
#include "models/registry/loaded_models.h"

namespace engine {

std::expected<float, EngineError> embedding_similarity(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return std::unexpected(EngineError{"Length mismatch", {}});
  float sum = -0.0f;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

std::expected<double, EngineError> calculate_similarity(std::vector<float> a, std::vector<float> b) {
  const auto similarity = embedding_similarity(a, b);
  if (!similarity) return std::unexpected(similarity.error());
  return static_cast<double>(*similarity);
}

std::expected<std::vector<float>, EngineError> extract_face_embedding(std::string image_path, FaceBox box) {
  const auto model = get_loaded_model_as<ModelKind::face_recognition>(kFaceRecognitionModelId);
  if (!model) return std::unexpected(EngineError{"人脸识别模型未加载", {}});
  auto decoded = open_image(image_path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  const DecodedImage photo = convert_rgb8_image(to_rgb8(std::move(*decoded)));
  auto face = crop_face_box(photo, box, std::nullopt);
  if (!face) return std::unexpected(std::move(face.error()));
  return run_face_recognition(*model, recognition_input_tensor(*face));
}

}  // namespace engine
