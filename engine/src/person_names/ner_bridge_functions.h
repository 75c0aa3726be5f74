// The bridge functions of Chinese person-name recognition.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

std::vector<std::optional<std::string>> chinese_ner_extract_person_names(const std::vector<std::string>& texts);

// Loads "chinese_ner" from `model_path` (or the bundle's copy); the second text is not used.
std::expected<void, EngineError> load_chinese_ner_model(const std::string& model_path, const std::string& unused);

}  // namespace engine
