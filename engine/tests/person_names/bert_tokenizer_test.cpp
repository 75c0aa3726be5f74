/*
 * Checks the token ids and byte ranges the tokenizer gives for short Chinese and Latin texts, and
 * the errors it reports for settings it does not support. Apart from the load failures at the end,
 * the tests start from the shared JSON of ner_test_tokenizer_json, often change one part, and load
 * it as text, so parsing is exercised along with encoding. The expected ids are positions in that
 * JSON's vocabulary: reordering it breaks them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "person_names/bert_tokenizer.h"
#include "person_names/chinese_ner.h"
#include "person_names/ner_test_tokenizer.h"

namespace engine::testing {
namespace {

using Offsets = std::vector<std::pair<size_t, size_t>>;

// EXPECT_TRUE is used because the ASSERT macros return without a value and so do not compile in a
// function that returns one.
BertTokenizer test_tokenizer(const nlohmann::ordered_json& json = ner_test_tokenizer_json()) {
  auto tokenizer = BertTokenizer::from_json_text(json.dump());
  EXPECT_TRUE(tokenizer.has_value()) << tokenizer.error();
  return std::move(*tokenizer);
}

// Each offset pair is a half-open byte range in the UTF-8 text, start included and end excluded; a
// Chinese character here takes three bytes.
struct EncodeCase {
  const char* name;
  std::string text;
  std::vector<uint32_t> ids;  // without [CLS]/[SEP]
  Offsets offsets;
};

TEST(BertTokenizer, EncodesWithAlignedByteOffsets) {
  const std::vector<EncodeCase> cases{
      // CJK ideographs are words of their own; offsets are bytes of the given text.
      {"cjk", "欧阳娜", {4, 5, 6}, {{0, 3}, {3, 6}, {6, 9}}},
      // Lower case and a white-space run between words.
      {"lowercase", "HELLO  你", {17, 13}, {{0, 5}, {7, 10}}},
      // Punctuation isolated, control characters dropped, tab and line feed are white space.
      {"punctuation", "你,\x01hello!\t好", {13, 28, 17, 29, 14}, {{0, 3}, {3, 4}, {5, 10}, {10, 11}, {12, 15}}},
      // Accents stripped (strip_accents follows lowercase): "é" maps back to its two bytes.
      {"accents", "Café", {30}, {{0, 5}}},
      // WordPiece: the longest entry first, then "##" pieces; a word it cannot cover is [UNK].
      {"word_piece", "hellos hello xyz", {17, 31, 17, 1}, {{0, 5}, {5, 6}, {7, 12}, {13, 16}}},
      {"added_token_in_text", "你[SEP]好", {13, 3, 14}, {{0, 3}, {3, 8}, {8, 11}}},
  };
  const BertTokenizer tokenizer = test_tokenizer();
  // In the punctuation case the control character is dropped from the tokens but still occupies
  // byte 4, so "hello" begins at 5, and the tab at byte 11 moves the last character to 12. In the
  // added token case, "[SEP]" written in the text becomes id 3 as one piece, even though no
  // special tokens were asked for.
  for (const auto& c : cases) {
    const auto encoding = tokenizer.encode(c.text, false);
    ASSERT_TRUE(encoding.has_value()) << c.name;
    EXPECT_EQ(encoding->ids, c.ids) << c.name;
    EXPECT_EQ(encoding->offsets, c.offsets) << c.name;
  }
}

// With the whole word gone from the vocabulary, the longest entry that fits is "hel" (19), and the
// rest matches "##lo" (18). The "##" marks a continuation and takes up no bytes, so the second
// range is 3 to 5.
TEST(BertTokenizer, ContinuationPiecesUseThePrefix) {
  auto json = ner_test_tokenizer_json();
  json["model"]["vocab"].erase("hello");
  const auto encoding = test_tokenizer(json).encode("hello", false);
  ASSERT_TRUE(encoding.has_value());
  EXPECT_EQ(encoding->ids, (std::vector<uint32_t>{19, 18}));
  EXPECT_EQ(encoding->offsets, (Offsets{{0, 3}, {3, 5}}));
}

TEST(BertTokenizer, NormaliserOptionsAreHonoured) {
  auto json = ner_test_tokenizer_json();
  json["normalizer"]["lowercase"] = false;
  // Without lower case, "HELLO" is not in the vocabulary and accents stay (strip_accents follows it).
  const auto encoding = test_tokenizer(json).encode("HELLO café", false);
  ASSERT_TRUE(encoding.has_value());
  // Each word that cannot be covered becomes a single [UNK], id 1, however many characters it has.
  EXPECT_EQ(encoding->ids, (std::vector<uint32_t>{1, 1}));
}

TEST(BertTokenizer, SpecialTokensOfBothPostProcessorsAndTruncation) {
  auto bert_processing = ner_test_tokenizer_json();
  // The inner braces make two-element arrays of token and id, not objects, because their elements
  // are not key and value pairs themselves.
  bert_processing["post_processor"] = {{"type", "BertProcessing"}, {"sep", {"[SEP]", 3}}, {"cls", {"[CLS]", 2}}};
  // Both ways of describing the special tokens must give the same ids and offsets. The added
  // tokens stand for no text, hence their empty range of 0 to 0.
  for (const auto& json : {ner_test_tokenizer_json(), bert_processing}) {
    BertTokenizer tokenizer = test_tokenizer(json);
    auto encoding = tokenizer.encode("欧阳娜", true);
    ASSERT_TRUE(encoding.has_value());
    EXPECT_EQ(encoding->ids, (std::vector<uint32_t>{2, 4, 5, 6, 3}));
    EXPECT_EQ(encoding->offsets, (Offsets{{0, 0}, {0, 3}, {3, 6}, {6, 9}, {0, 0}}));
    // The special tokens count towards the limit; the text's tokens are cut from the right.
    tokenizer.set_truncation(4);
    encoding = tokenizer.encode("欧阳娜说", true);
    ASSERT_TRUE(encoding.has_value());
    // A limit of 4 leaves room for two text tokens beside [CLS] and [SEP], so ids 4, 5, 6, 7 are
    // cut to 4, 5.
    EXPECT_EQ(encoding->ids, (std::vector<uint32_t>{2, 4, 5, 3}));
  }
}

// Two characters and two special tokens make four ids, so two pad ids are appended to reach the
// fixed length of 6.
TEST(BertTokenizer, FixedPaddingPadsWithThePadId) {
  auto json = ner_test_tokenizer_json();
  json["padding"] = {{"strategy", {{"Fixed", 6}}}, {"direction", "Right"}, {"pad_id", 0}, {"pad_to_multiple_of", nullptr}};
  const auto encoding = test_tokenizer(json).encode("欧阳", true);
  ASSERT_TRUE(encoding.has_value());
  EXPECT_EQ(encoding->ids, (std::vector<uint32_t>{2, 4, 5, 3, 0, 0}));
}

// Each case replaces one top-level field of an otherwise valid document, so the error can come
// only from that field. The messages are compared in full, which makes their wording part of the
// contract.
TEST(BertTokenizer, RefusesWhatIsNotTheBertSubset) {
  struct Case {
    const char* field;
    nlohmann::ordered_json value;
    const char* expected;
  };
  const std::vector<Case> cases{
      {"model", {{"type", "BPE"}, {"vocab", nlohmann::ordered_json::object()}, {"merges", nlohmann::ordered_json::array()}},
       "不支持的 model: BPE"},
      {"normalizer", {{"type", "Lowercase"}}, "不支持的 normalizer: Lowercase"},
      {"pre_tokenizer", {{"type", "Whitespace"}}, "不支持的 pre_tokenizer: Whitespace"},
      {"post_processor", {{"type", "RobertaProcessing"}}, "不支持的 post_processor: RobertaProcessing"},
      {"padding", {{"strategy", "BatchLongest"}, {"direction", "Left"}}, "不支持的 padding 方向"},
  };
  for (const auto& c : cases) {
    auto json = ner_test_tokenizer_json();
    json[c.field] = c.value;
    const auto tokenizer = BertTokenizer::from_json_text(json.dump());
    ASSERT_FALSE(tokenizer.has_value()) << c.field;
    EXPECT_EQ(tokenizer.error(), c.expected);
  }
  // Broken JSON and bytes that are not UTF-8 must come back as an error value; an exception
  // leaving the loader would fail the test.
  EXPECT_FALSE(BertTokenizer::from_json_text("{\"model\": ").has_value());
  EXPECT_FALSE(BertTokenizer::from_json_text("\xff\xfe").has_value());
}

TEST(BertTokenizer, LoadFailuresCarryTheLoaderText) {
  // The explicit length of 8 keeps the zero byte inside the second path. Built from the literal
  // alone, the string would end at "/tmp/a".
  const std::vector<std::string> paths{"/nonexistent/tokenizer.json", std::string("/tmp/a\0b", 8)};
  for (const auto& path : paths) {
    const auto loaded = load_chinese_ner(nullptr, path);
    ASSERT_FALSE(loaded.has_value());
    // Only the prefix is compared, which leaves the detail after it free to differ between the two
    // paths.
    EXPECT_TRUE(loaded.error().message.starts_with("加载 tokenizer 失败: ")) << loaded.error().message;
  }
}

}  // namespace
}  // namespace engine::testing
