/*
 * Checks person-name recognition at three levels: the plain functions that turn label ids into
 * byte spans and pick one name from them, the recogniser run over small contract models with
 * different output shapes, and the bridge calls that load a model and answer a list of texts. The
 * fixture keeps a folder with the model and its tokenizer.json, and clears the loaded
 * "chinese_ner" entry around each test because the bridge calls share it. Spans are half-open
 * UTF-8 byte ranges, so one Chinese character here takes three bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/registry/loaded_models.h"
#include "models/registry/session_slots.h"
#include "person_names/chinese_ner.h"
#include "person_names/ner_test_tokenizer.h"
#include "person_names/person_spans.h"
#include "support/bridge_call.h"
#include "support/log_capture.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

using Names = std::vector<std::optional<std::string>>;

bool logged(const LogCapture& log, std::string_view text) { return !log.lines_containing(text).empty(); }

std::string model_path(const std::string& relative) { return vexilo::test_path("VEXILO_NER_SCENE_MODELS_DIR") + "/" + relative; }

struct SpanCase {
  const char* name;
  std::vector<uint32_t> labels;
  std::vector<ByteSpan> spans;
};

// Label 1 opens a span, 2 continues it or opens one when none is open, and the other ids used here
// (0, 3, 4, 8) leave the token outside. In {0, 2, 2, 0} the first 2 opens at byte 3 and the second
// extends the end to 9, which gives {3, 9}.
TEST(PersonSpans, BioDecoding) {
  // Four single-character tokens of three bytes each.
  const std::vector<ByteSpan> offsets{{0, 3}, {3, 6}, {6, 9}, {9, 12}};
  const std::vector<SpanCase> cases{
      {"begin_inside_inside_outside", {1, 2, 2, 0}, {{0, 9}}},
      {"two_begins", {1, 1}, {{0, 3}, {3, 6}}},
      {"inside_after_outside_opens", {0, 2, 2, 0}, {{3, 9}}},
      {"open_at_the_end", {0, 0, 1, 2}, {{6, 12}}},
      {"all_outside", {0, 3, 4, 8}, {}},
  };
  for (const auto& c : cases) {
    // The offsets are cut to the label count because two_begins labels only two of the four
    // tokens.
    EXPECT_EQ(decode_person_spans(c.labels, std::span(offsets).first(c.labels.size())), c.spans) << c.name;
  }
  // A span over special tokens only (offsets (0, 0)) vanishes.
  const std::vector<ByteSpan> specials{{0, 0}, {0, 0}};
  EXPECT_TRUE(decode_person_spans(std::vector<uint32_t>{1, 2}, specials).empty());
}

std::string repeat(std::string_view piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// Length is counted in characters, not bytes: 2 to 20 are kept, so 21 characters (63 bytes) are
// dropped. Spans that start inside a character, like {1, 6}, or end past the text, like {0, 9}
// over 6 bytes, are skipped.
TEST(PersonSpans, LengthFilterAndChoice) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ByteSpan> spans;
    std::optional<std::string> expected;
  };
  const std::string twenty = repeat("名", 20);
  const std::string twenty_one = repeat("名", 21);
  const std::vector<Case> cases{
      {"one_char_filtered", "李", {{0, 3}}, std::nullopt},
      {"two_chars_kept", "李雷", {{0, 6}}, "李雷"},
      {"twenty_kept", twenty, {{0, 60}}, twenty},
      {"twenty_one_filtered", twenty_one, {{0, 63}}, std::nullopt},
      {"longest_wins", "张三欧阳小雨", {{0, 6}, {6, 18}}, "欧阳小雨"},
      {"equal_lengths_keep_first", "王小五赵小六", {{0, 9}, {9, 18}}, "王小五"},
      {"off_boundary_skipped", "李雷", {{1, 6}}, std::nullopt},
      {"beyond_text_skipped", "李雷", {{0, 9}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pick_person_name(c.text, c.spans), c.expected) << c.name;
}

// The last argument is the label's byte length, and the name may start no earlier. {0, 15} leaves
// bytes 9 to 15, two characters; {0, 12} leaves one, which is too short; {0, 9} leaves nothing.
TEST(PersonSpans, LabelPrefixIsNeverPartOfAName) {
  // "姓名：" is 9 bytes; a span over the label and one name character must not yield a name.
  const std::string text = "姓名：李雷";
  EXPECT_EQ(pick_person_name(text, std::vector<ByteSpan>{{0, 15}}, 9), "李雷");
  EXPECT_EQ(pick_person_name(text, std::vector<ByteSpan>{{0, 12}}, 9), std::nullopt);
  EXPECT_EQ(pick_person_name(text, std::vector<ByteSpan>{{0, 9}}, 9), std::nullopt);
}

// A chinese_ner model folder: a contract model with tokenizer.json beside it.
class NerModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    remove_loaded_model("chinese_ner");
    // The process id keeps test processes that run at the same time apart. Tests in one process
    // share the path, hence the overwriting copy below.
    folder_ = std::filesystem::temp_directory_path() / ("vexilo_ner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(model_path("chinese_ner/model_quantized.onnx"), folder_ / "model_quantized.onnx",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before a test reads it.
    std::ofstream(folder_ / "tokenizer.json") << ner_test_tokenizer_text();
  }
  void TearDown() override {
    remove_loaded_model("chinese_ner");
    std::filesystem::remove_all(folder_);
  }

  // The recogniser over a variant of the model.
  std::shared_ptr<ChineseNer> recogniser(const std::string& relative) {
    auto session = create_model_session("chinese_ner", model_path(relative));
    EXPECT_TRUE(session.has_value());
    auto model = load_chinese_ner(make_session_slot(std::move(*session)), (folder_ / "tokenizer.json").string());
    EXPECT_TRUE(model.has_value());
    return *model;
  }

  std::filesystem::path folder_;
};

TEST_F(NerModelTest, NameComesBackFromTheModelInEveryOutputLayout) {
  for (const char* variant : {"chinese_ner/model_quantized.onnx", "ner_labels_middle.onnx"}) {
    const auto model = recogniser(variant);
    EXPECT_EQ(extract_person_name(*model, "欧阳娜说").value(), "欧阳娜") << variant;
    EXPECT_EQ(extract_person_name(*model, "张三欧阳小雨").value(), "欧阳小雨") << variant;
    // A text without a name is a success that holds an empty optional, unlike the error of the
    // two-dimensional output below.
    EXPECT_EQ(extract_person_name(*model, "你好").value(), std::nullopt) << variant;
  }
}

TEST_F(NerModelTest, ShortOutputDecodesTheFirstTokens) {
  const auto model = recogniser("ner_short.onnx");
  // Only [CLS] 欧 阳 are labelled.
  EXPECT_EQ(extract_person_name(*model, "欧阳娜说").value(), "欧阳");
}

TEST_F(NerModelTest, TwoDimensionalOutputFails) {
  const auto model = recogniser("ner_two_dims.onnx");
  const auto name = extract_person_name(*model, "欧阳娜说");
  ASSERT_FALSE(name.has_value());
  EXPECT_NE(name.error().text().find("中文 NER logits 维度异常: [6, 9]"), std::string::npos) << name.error().text();
}

Names extract_through_bridge(const std::vector<std::string>& texts) {
  return result_of<Names>(call(bridge::FunctionId::chinese_ner_extract_person_names, texts));
}

TEST_F(NerModelTest, BridgeWithoutModelAnswersNoNames) {
  RecordingPort::instance().install();
  const LogCapture log;
  // Names(3) is three empty optionals: the reply keeps one entry for each text even when no model
  // is loaded.
  EXPECT_EQ(extract_through_bridge({"欧阳娜说", "李雷", "张三"}), Names(3));
  EXPECT_TRUE(logged(log, "[NER] chinese_ner 未加载，返回全 None"));
}

TEST_F(NerModelTest, BridgeLoadsThenExtractsWithTheLabelledRetry) {
  RecordingPort::instance().install();
  const Bytes loaded = call(bridge::FunctionId::load_chinese_ner, (folder_ / "model_quantized.onnx").string(),
                            std::string("unused"));
  ASSERT_EQ(loaded.at(0), 0) << text_of(loaded);
  const LogCapture log;
  // "李雷" alone: only "雷" is a name token (one character, filtered). Behind "姓名：" the whole labelled
  // text is one span; only its part after the label is the name.
  EXPECT_EQ(extract_through_bridge({"  欧阳娜说 ", " \t ", "李雷", "雷"}),
            (Names{"欧阳娜", std::nullopt, "李雷", std::nullopt}));
  EXPECT_TRUE(logged(log, "[NER] 空文本，跳过"));
  EXPECT_TRUE(logged(log, "[NER] 上下文提示后结果: Some(\"李雷\")"));
  EXPECT_TRUE(logged(log, "[NER] 行 0 输入='  欧阳娜说 ' 输出=Some(\"欧阳娜\")"));
}

}  // namespace
}  // namespace engine::testing
