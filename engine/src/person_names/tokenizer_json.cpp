// Reading tokenizer.json into a BertTokenizer; what is not part of the BERT subset is refused by name.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bridge/utf8.h"
#include "person_names/bert_tokenizer.h"
#include "person_names/pre_tokenizer_pattern.h"

namespace engine {
namespace {

using nlohmann::json;
// The value, or a message that from_json_text hands to its caller unchanged.
template <class T>
using Parsed = std::expected<T, std::string>;

// Looking up a key in a JSON value that is not an object finds nothing, so this also works on
// arrays or numbers. The error messages below rely on that.
std::string type_of(const json& node) {
  const auto type = node.find("type");
  return type != node.end() && type->is_string() ? type->get<std::string>() : std::string("(无 type)");
}

// A field of another type counts as missing: the string "false" gives the fallback, not false.
bool bool_field(const json& node, const char* name, bool fallback) {
  const auto field = node.find(name);
  return field != node.end() && field->is_boolean() ? field->get<bool>() : fallback;
}

// An empty optional is a success and means that the file asks for no normaliser, either by leaving
// the section out or by setting it to null.
Parsed<std::optional<BertNormalizerOptions>> parse_normalizer(const json& root) {
  const auto node = root.find("normalizer");
  if (node == root.end() || node->is_null()) return std::nullopt;
  if (!node->is_object() || type_of(*node) != "BertNormalizer") {
    return std::unexpected(fmt::format("不支持的 normalizer: {}", type_of(*node)));
  }
  BertNormalizerOptions options;
  options.clean_text = bool_field(*node, "clean_text", true);
  options.handle_chinese_chars = bool_field(*node, "handle_chinese_chars", true);
  options.lowercase = bool_field(*node, "lowercase", true);
  // Unlike the three flags above, which fall back to true, a missing or null strip_accents leaves
  // the default of the options struct in place.
  const auto strip = node->find("strip_accents");
  if (strip != node->end() && strip->is_boolean()) options.strip_accents = strip->get<bool>();
  return options;
}

// A null pointer is a valid result and means no pre-tokeniser, so callers must test the expected
// itself, not the pointer. Only the type is read from the section.
Parsed<std::shared_ptr<const PreTokenizerPattern>> parse_pre_tokenizer(const json& root) {
  const auto node = root.find("pre_tokenizer");
  if (node == root.end() || node->is_null()) return nullptr;
  if (!node->is_object() || type_of(*node) != "BertPreTokenizer") {
    return std::unexpected(fmt::format("不支持的 pre_tokenizer: {}", type_of(*node)));
  }
  return PreTokenizerPattern::bert();
}

// The one section that must be present: a missing or null model is an error, where the other
// parsers return an empty result.
Parsed<WordPieceModel> parse_model(const json& root) {
  const auto node = root.find("model");
  if (node == root.end() || !node->is_object()) return std::unexpected("缺少 model");
  if (type_of(*node) != "WordPiece") return std::unexpected(fmt::format("不支持的 model: {}", type_of(*node)));
  const auto vocab = node->find("vocab");
  if (vocab == node->end() || !vocab->is_object()) return std::unexpected("WordPiece 缺少 vocab");
  WordPieceModel model;
  model.vocab.reserve(vocab->size());
  for (const auto& [token, id] : vocab->items()) {
    // A negative or fractional id such as -1 or 1.5 refuses the whole file instead of skipping the
    // entry.
    if (!id.is_number_unsigned()) return std::unexpected(fmt::format("vocab 中 {} 的 id 无效", token));
    model.vocab.emplace(token, id.get<uint32_t>());
  }
  // These three settings are optional. When one is missing or has the wrong type, the default of
  // WordPieceModel stays.
  if (const auto unk = node->find("unk_token"); unk != node->end() && unk->is_string()) model.unk_token = *unk;
  if (const auto prefix = node->find("continuing_subword_prefix"); prefix != node->end() && prefix->is_string()) {
    model.continuing_subword_prefix = *prefix;
  }
  if (const auto max = node->find("max_input_chars_per_word"); max != node->end() && max->is_number_unsigned()) {
    model.max_input_chars_per_word = max->get<size_t>();
  }
  return model;
}

// Resolves a name used in the template to its ids. One name may stand for several ids, and their
// order is kept.
Parsed<SpecialTokenPiece> template_special(const json& specials, const std::string& name) {
  const auto entry = specials.find(name);
  if (entry == specials.end() || !entry->is_object()) return std::unexpected(fmt::format("special_tokens 缺少 {}", name));
  const auto ids = entry->find("ids");
  if (ids == entry->end() || !ids->is_array()) return std::unexpected(fmt::format("special_tokens {} 缺少 ids", name));
  SpecialTokenPiece piece;
  for (const auto& id : *ids) {
    if (!id.is_number_unsigned()) return std::unexpected(fmt::format("special_tokens {} 的 id 无效", name));
    piece.ids.push_back(id.get<uint32_t>());
  }
  return piece;
}

// Splits the template at the place of the text. For [CLS], sequence, [SEP] the piece of [CLS] goes
// to `before` and that of [SEP] to `after`; sequence_seen decides the side, so the order of the
// items matters.
Parsed<SingleTemplate> parse_template_processing(const json& node) {
  const auto single = node.find("single");
  const auto specials = node.find("special_tokens");
  if (single == node.end() || !single->is_array() || specials == node.end() || !specials->is_object()) {
    return std::unexpected("TemplateProcessing 缺少 single 或 special_tokens");
  }
  SingleTemplate result;
  bool sequence_seen = false;
  for (const auto& item : *single) {
    if (item.contains("Sequence")) {
      if (sequence_seen) return std::unexpected("TemplateProcessing single 含多个序列");
      sequence_seen = true;
      continue;
    }
    const auto special = item.find("SpecialToken");
    // The key must be known to exist before operator[] is used, because on a const json a missing
    // key is undefined behaviour.
    if (special == item.end() || !special->contains("id") || !(*special)["id"].is_string()) {
      return std::unexpected("TemplateProcessing single 含无法识别的片段");
    }
    auto piece = template_special(*specials, (*special)["id"].get<std::string>());
    if (!piece) return std::unexpected(piece.error());
    (sequence_seen ? result.after : result.before).push_back(std::move(*piece));
  }
  // Without a sequence there is no place for the tokens of the text, so the template is refused.
  if (!sequence_seen) return std::unexpected("TemplateProcessing single 缺少序列");
  return result;
}

// The entry is a pair of text and id, such as ["[SEP]", 102]. Only the id is kept.
Parsed<SpecialTokenPiece> bert_processing_token(const json& node, const char* name) {
  const auto entry = node.find(name);
  if (entry == node.end() || !entry->is_array() || entry->size() != 2 || !(*entry)[1].is_number_unsigned()) {
    return std::unexpected(fmt::format("BertProcessing 缺少 {}", name));
  }
  return SpecialTokenPiece{{(*entry)[1].get<uint32_t>()}};
}

// No post-processor gives an empty template, which adds nothing on either side.
Parsed<SingleTemplate> parse_post_processor(const json& root) {
  const auto node = root.find("post_processor");
  if (node == root.end() || node->is_null()) return SingleTemplate{};
  if (node->is_object() && type_of(*node) == "TemplateProcessing") return parse_template_processing(*node);
  if (node->is_object() && type_of(*node) == "BertProcessing") {
    auto cls = bert_processing_token(*node, "cls");
    if (!cls) return std::unexpected(cls.error());
    auto sep = bert_processing_token(*node, "sep");
    if (!sep) return std::unexpected(sep.error());
    // The same shape that parse_template_processing builds for [CLS], sequence, [SEP].
    return SingleTemplate{{std::move(*cls)}, {std::move(*sep)}};
  }
  return std::unexpected(fmt::format("不支持的 post_processor: {}", type_of(*node)));
}

Parsed<std::vector<AddedToken>> parse_added_tokens(const json& root) {
  std::vector<AddedToken> tokens;
  const auto node = root.find("added_tokens");
  if (node == root.end() || node->is_null()) return tokens;
  if (!node->is_array()) return std::unexpected("added_tokens 不是列表");
  for (const auto& item : *node) {
    // The order of the tests matters: each type is checked before get reads the value, since get
    // throws on a mismatch and nothing outside parse_json catches that. One bad entry, including
    // one with empty content, refuses the whole list.
    if (!item.is_object() || !item.contains("id") || !item["id"].is_number_unsigned() || !item.contains("content") ||
        !item["content"].is_string() || item["content"].get<std::string>().empty()) {
      return std::unexpected("added_tokens 含无效条目");
    }
    tokens.push_back({item["content"].get<std::string>(), item["id"].get<uint32_t>()});
  }
  return tokens;
}

// An empty optional means no padding. A padding section without a direction is taken as padding on
// the right, the one direction accepted.
Parsed<std::optional<FixedPadding>> parse_padding(const json& root) {
  const auto node = root.find("padding");
  if (node == root.end() || node->is_null()) return std::nullopt;
  if (!node->is_object()) return std::unexpected("padding 无效");
  if (const auto direction = node->find("direction"); direction != node->end() && *direction != "Right") {
    return std::unexpected("不支持的 padding 方向");
  }
  FixedPadding padding;
  const auto strategy = node->find("strategy");
  // The strategy is either an object such as {"Fixed": 128}, which sets the length to 128, or the
  // string "BatchLongest". With the string, or with no strategy at all, the length keeps its
  // default.
  if (strategy != node->end() && strategy->is_object()) {
    const auto fixed = strategy->find("Fixed");
    if (fixed == strategy->end() || !fixed->is_number_unsigned()) return std::unexpected("不支持的 padding 策略");
    padding.length = fixed->get<size_t>();
  } else if (strategy != node->end() && *strategy != "BatchLongest") {
    return std::unexpected("不支持的 padding 策略");
  }
  if (const auto multiple = node->find("pad_to_multiple_of"); multiple != node->end() && multiple->is_number_unsigned()) {
    padding.multiple_of = multiple->get<size_t>();
  }
  if (const auto pad_id = node->find("pad_id"); pad_id != node->end() && pad_id->is_number_unsigned()) {
    padding.pad_id = pad_id->get<uint32_t>();
  }
  return padding;
}

// The JSON library reports syntax errors by throwing; they become ordinary error values here. The
// root must be an object because the section parsers look their keys up in it.
Parsed<json> parse_json(std::string_view text) {
  try {
    json root = json::parse(text);
    if (!root.is_object()) return std::unexpected("tokenizer.json 不是对象");
    return root;
  } catch (const json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace

// Bad UTF-8 is reported before the JSON parser sees the text. The sections are then read in a
// fixed order and the first failure is the one returned, so a file with several problems names
// just one of them.
std::expected<BertTokenizer, std::string> BertTokenizer::from_json_text(std::string_view text) {
  if (auto error = bridge::utf8_error(text)) return std::unexpected(std::move(*error));
  const auto root = parse_json(text);
  if (!root) return std::unexpected(root.error());
  BertTokenizer tokenizer;
  auto normalizer = parse_normalizer(*root);
  if (!normalizer) return std::unexpected(normalizer.error());
  auto pre_tokenizer = parse_pre_tokenizer(*root);
  if (!pre_tokenizer) return std::unexpected(pre_tokenizer.error());
  auto model = parse_model(*root);
  if (!model) return std::unexpected(model.error());
  auto post_processor = parse_post_processor(*root);
  if (!post_processor) return std::unexpected(post_processor.error());
  auto added = parse_added_tokens(*root);
  if (!added) return std::unexpected(added.error());
  auto padding = parse_padding(*root);
  if (!padding) return std::unexpected(padding.error());
  // The members are filled in after all sections have parsed, so a half-built tokenizer is never
  // returned.
  tokenizer.normalizer_ = *normalizer;
  tokenizer.pre_tokenizer_ = std::move(*pre_tokenizer);
  tokenizer.model_ = std::move(*model);
  tokenizer.template_ = std::move(*post_processor);
  tokenizer.added_tokens_ = std::move(*added);
  tokenizer.padding_ = *padding;
  return tokenizer;
}

std::expected<BertTokenizer, std::string> BertTokenizer::from_file(const std::string& path) {
  // The stream opens the path as a C string, which ends at the first NUL, so "a\0b" would open the
  // file "a".
  if (path.find('\0') != std::string::npos) return std::unexpected("路径含 NUL 字节");
  // Binary mode keeps the bytes as they are on platforms that translate line ends.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(fmt::format("无法读取 {}: {}", path, std::strerror(errno)));
  std::ostringstream bytes;
  // An empty file yields an empty text, which is not a JSON document and fails in parsing.
  bytes << file.rdbuf();
  if (file.bad()) return std::unexpected(fmt::format("无法读取 {}", path));
  return from_json_text(bytes.str());
}

}  // namespace engine
