// The recognition network: one session that reads a line crop, with the character list its model carries
// in the metadata key "character".
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "models/onnx_runtime/model_session.h"
#include "text_recognition/ctc_decode.h"
#include "text_recognition/ocr_types.h"

namespace engine {

class TextRecognizer {
 public:
  // Fails when the model carries no character list or its class count does not fit it.
  static std::expected<TextRecognizer, std::string> from_session(ModelSession session);

  // One line per crop, in crop order; each crop runs on its own.
  std::expected<std::vector<OcrTextLine>, std::string> recognize(std::span<const OcrImage> crops);

  // The network's class probabilities for one input tensor (3 × 48 × width), steps × classes.
  std::expected<std::vector<float>, std::string> class_probabilities(const std::vector<float>& input, uint32_t width,
                                                                     size_t& steps);
  const CtcAlphabet& alphabet() const { return alphabet_; }

 private:
  TextRecognizer(ModelSession session, CtcAlphabet alphabet)
      : session_(std::move(session)), alphabet_(std::move(alphabet)) {}

  ModelSession session_;
  CtcAlphabet alphabet_;
};

}  // namespace engine
