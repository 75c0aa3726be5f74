#include "person_names/ner_bridge_functions.h"

#include "models/load_model.h"

namespace engine {

std::expected<void, EngineError> load_chinese_ner_model(const std::string& model_path, const std::string&) {
  return load_model_api("chinese_ner", model_path, "chinese_ner/model_quantized.onnx");
}

}  // namespace engine
