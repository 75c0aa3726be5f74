// Chinese person-name recognition: a token-classification model ("chinese_ner") over the tokens of a
// BERT tokenizer read from tokenizer.json. Finds at most one person name per text.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/registry/model_records.h"
#include "person_names/bert_tokenizer.h"
#include "runtime/engine_error.h"

namespace engine {

// The loaded model: the shared tokenizer (read only) and the model's session slot.
class ChineseNer final : public ChineseNerModel {
 public:
  ChineseNer(BertTokenizer tokenizer, SessionSlot slot) : tokenizer_(std::move(tokenizer)), slot_(std::move(slot)) {}

  const SessionSlot& session_slot() const override { return slot_; }
  const BertTokenizer& tokenizer() const { return tokenizer_; }

 private:
  BertTokenizer tokenizer_;
  SessionSlot slot_;
};

// Reads tokenizer.json (truncation to 512 tokens) and pairs it with the slot. Fails with
// "加载 tokenizer 失败: {}".
std::expected<std::shared_ptr<ChineseNer>, EngineError> load_chinese_ner(SessionSlot slot,
                                                                         const std::string& tokenizer_path);

// The longest person name (2..20 characters) that the model finds in `text`, or none. Names are taken
// from the text after its first `prefix_bytes` bytes (a label put in front of the text is never a name).
std::expected<std::optional<std::string>, EngineError> extract_person_name(const ChineseNer& model,
                                                                           std::string_view text,
                                                                           size_t prefix_bytes = 0);

// Runs the model on one text's inputs and answers one label per token for min(n, model sequence) tokens.
std::expected<std::vector<uint32_t>, std::string> run_chinese_ner(SessionSlotCell& slot,
                                                                  std::span<const int64_t> input_ids);

// The name of every text, in order; never fails (a model that is not loaded gives no names).
std::vector<std::optional<std::string>> chinese_ner_extract_person_names(const std::vector<std::string>& texts);

}  // namespace engine
