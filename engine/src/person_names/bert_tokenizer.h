// A reader of tokenizer.json for BERT tokenizers: BertNormalizer, BertPreTokenizer, WordPiece with "##"
// continuations and the TemplateProcessing / BertProcessing special tokens. Other kinds are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// Token ids and, per token, its byte range in the encoded text ((0, 0) for added special tokens).
struct TokenEncoding {
  std::vector<uint32_t> ids;
  std::vector<std::pair<size_t, size_t>> offsets;
};

struct BertNormalizerOptions {
  bool clean_text = true;
  bool handle_chinese_chars = true;
  std::optional<bool> strip_accents;  // none: follows lowercase
  bool lowercase = true;
};

struct WordPieceModel {
  std::unordered_map<std::string, uint32_t> vocab;
  std::string unk_token = "[UNK]";
  std::string continuing_subword_prefix = "##";
  size_t max_input_chars_per_word = 100;
};

// A special token the post-processor adds, with the ids it stands for.
struct SpecialTokenPiece {
  std::vector<uint32_t> ids;
};

struct SingleTemplate {
  std::vector<SpecialTokenPiece> before;  // pieces before the sequence
  std::vector<SpecialTokenPiece> after;
  size_t added_count() const;
};

struct AddedToken {
  std::string content;
  uint32_t id = 0;
};

struct FixedPadding {
  std::optional<size_t> length;  // none: pad to the longest (a single text: no padding)
  size_t multiple_of = 0;
  uint32_t pad_id = 0;
};

class PreTokenizerPattern;

class BertTokenizer {
 public:
  // Parses the description; the error text says what is missing or not supported.
  static std::expected<BertTokenizer, std::string> from_json_text(std::string_view json);
  static std::expected<BertTokenizer, std::string> from_file(const std::string& path);

  // Longest-first, from the right, stride 0; special tokens count towards `max_length`.
  void set_truncation(size_t max_length) { truncation_ = max_length; }

  std::expected<TokenEncoding, std::string> encode(std::string_view text, bool add_special_tokens) const;

 private:
  BertTokenizer() = default;

  std::optional<BertNormalizerOptions> normalizer_;
  std::shared_ptr<const PreTokenizerPattern> pre_tokenizer_;  // none: the whole text is one word
  WordPieceModel model_;
  SingleTemplate template_;
  std::vector<AddedToken> added_tokens_;
  std::optional<size_t> truncation_;
  std::optional<FixedPadding> padding_;
};

}  // namespace engine
