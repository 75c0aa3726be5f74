// A small BERT tokenizer.json for the tests, whose ids match the NER contract model's tables.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace engine::testing {

// The description as a JSON value, so that tests can swap parts of it.
nlohmann::ordered_json ner_test_tokenizer_json();
std::string ner_test_tokenizer_text();

}  // namespace engine::testing
