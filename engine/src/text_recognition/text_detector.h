// The detection network: one session that maps an image to a text probability map, and the DB
// post-processing that turns the map into boxes.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "models/onnx_runtime/model_session.h"
#include "text_recognition/db_settings.h"
#include "text_recognition/ocr_types.h"

namespace engine {

class TextDetector {
 public:
  // Takes the session (dropping any earlier one); the session records its input names itself.
  void install_session(ModelSession session) { session_.emplace(std::move(session)); }
  bool has_session() const { return session_.has_value(); }

  // Boxes in pixels of `image` (the padded image, scale's source), which is resized to scale's destination.
  std::expected<std::vector<OcrTextBox>, std::string> detect(const OcrImage& image, const OcrScaleParam& scale,
                                                             const DbSettings& settings);

  // The probability map alone (destination size), for measuring the network against its surroundings.
  std::expected<std::vector<float>, std::string> probability_map(const std::vector<float>& input,
                                                                 const OcrScaleParam& scale);

 private:
  std::optional<ModelSession> session_;
};

// Builds the detector with `session` installed.
inline TextDetector ocr_engine_from_sessions(TextDetector detector, ModelSession session) {
  detector.install_session(std::move(session));
  return detector;
}

}  // namespace engine
