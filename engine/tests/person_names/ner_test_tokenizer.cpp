/*
 * Builds a small but complete tokenizer description in memory, so that tests need no model files.
 * The vocabulary comes first, and the ids in the added tokens and the post-processor repeat its
 * positions, so they must change together. Each call returns a fresh document that a test may
 * alter without affecting others.
 */
#include "person_names/ner_test_tokenizer.h"

#include <array>
#include <string_view>

namespace engine::testing {

nlohmann::ordered_json ner_test_tokenizer_json() {
  // An entry's position is its id: "hello" is 17 and "##lo" is 18. New entries belong at the end,
  // with the array size raised to match, because tests spell out these numbers.
  constexpr std::array<std::string_view, 32> kVocab{
      "[PAD]", "[UNK]", "[CLS]", "[SEP]", "欧", "阳", "娜", "说", "张", "三",  "姓",  "名",   "：",   "你",   "好", "李",
      "雷",    "hello", "##lo",  "hel",   "王", "小", "赵", "雨", "钱", "五", "六", "七", ",", "!", "cafe", "##s"};
  nlohmann::ordered_json vocab = nlohmann::ordered_json::object();
  for (size_t i = 0; i < kVocab.size(); ++i) vocab[std::string(kVocab[i])] = i;
  nlohmann::ordered_json root;
  root["version"] = "1.0";
  // Both are off here, so encodings have their natural length unless a test turns one of them on.
  root["truncation"] = nullptr;
  root["padding"] = nullptr;
  root["added_tokens"] = nlohmann::ordered_json::array({{{"id", 0}, {"content", "[PAD]"}, {"special", true}},
                                                        {{"id", 2}, {"content", "[CLS]"}, {"special", true}},
                                                        {{"id", 3}, {"content", "[SEP]"}, {"special", true}}});
  // The null for strip_accents leaves the choice to lowercase, so accents are removed as long as
  // lowercase is true.
  root["normalizer"] = {{"type", "BertNormalizer"}, {"clean_text", true}, {"handle_chinese_chars", true},
                        {"strip_accents", nullptr}, {"lowercase", true}};
  root["pre_tokenizer"] = {{"type", "BertPreTokenizer"}};
  // The template wraps a single text A as [CLS] A [SEP], so ids 4, 5 become 2, 4, 5, 3.
  root["post_processor"] = {
      {"type", "TemplateProcessing"},
      {"single", nlohmann::ordered_json::array({{{"SpecialToken", {{"id", "[CLS]"}, {"type_id", 0}}}},
                                                {{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
                                                {{"SpecialToken", {{"id", "[SEP]"}, {"type_id", 0}}}}})},
      {"special_tokens",
       {{"[CLS]", {{"id", "[CLS]"}, {"ids", {2}}, {"tokens", {"[CLS]"}}}},
        {"[SEP]", {{"id", "[SEP]"}, {"ids", {3}}, {"tokens", {"[SEP]"}}}}}}};
  root["decoder"] = {{"type", "WordPiece"}, {"prefix", "##"}, {"cleanup", true}};
  root["model"] = {{"type", "WordPiece"}, {"unk_token", "[UNK]"}, {"continuing_subword_prefix", "##"},
                   {"max_input_chars_per_word", 100}, {"vocab", vocab}};
  return root;
}

// The ordered JSON type keeps insertion order, so the text comes out the same on each call.
std::string ner_test_tokenizer_text() { return ner_test_tokenizer_json().dump(); }

}  // namespace engine::testing
