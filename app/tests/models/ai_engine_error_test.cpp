// Reading the engine's tagged error texts, and reporting them without flooding telemetry.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "manual_clock.h"
#include "recording_telemetry.h"
#include "service/native/ai_engine_error.h"
#include "service/native/ai_engine_error_tracker.h"

namespace model_init_test {
namespace {

// Taken from the constants themselves, so a reworded fallback does not break these cases.
const QString kLoadFallback = QString::fromUtf16(ai_engine_texts::kModelLoadFallback);
const QString kInferenceFallback = QString::fromUtf16(ai_engine_texts::kInferenceFallback);

// detail is nullopt when the text gives none, and isLoad tells a model load failure from an
// inference failure.
AiEngineErrorInfo tagInfo(QString type, QString model, QString message, std::optional<QString> detail, bool isLoad) {
  return {std::move(type), std::move(model), std::move(message), std::move(detail), isLoad};
}

// An expected value of nullopt means the text holds no tag that can be read. name becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
struct ParseCase {
  const char* name;
  QString text;
  std::optional<AiEngineErrorInfo> expected;
};

class ParseTagTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTagTest, ParsesAsExpected) {
  EXPECT_EQ(parseAiEngineErrorText(GetParam().text), GetParam().expected) << GetParam().text.toStdString();
}

// A full tag reads [KIND:cause=C:model=M], then a message and an optional |detail= part, each
// trimmed. The cause stops at the first colon and must be followed by model=, so gpu:ep fails,
// while the model runs to the closing bracket, so sr:x4 passes. The first |detail= splits the
// text: "输出异常|detail=a|detail=b" gives the detail "a|detail=b". The short form [KIND] yields the
// cause unknown and an empty model, and its message stops at the line break, whereas a full tag's
// message may span lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTagTest,
    testing::Values(
        ParseCase{"prefixed_load_failure_without_detail",
                  "Exception: [AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_detection] 人脸检测模型加载失败",
                  tagInfo("gpu_ep", "face_detection", "人脸检测模型加载失败", std::nullopt, true)},
        ParseCase{"inference_failure_with_detail",
                  "[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=face_parsing]内存不足|detail= alloc 4GB failed ",
                  tagInfo("oom", "face_parsing", "内存不足", QStringLiteral("alloc 4GB failed"), false)},
        ParseCase{"load_tag_without_message_takes_the_load_fallback",
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=rtmpose]",
                  tagInfo("missing_file", "rtmpose", kLoadFallback, std::nullopt, true)},
        ParseCase{"inference_tag_with_blank_message_takes_the_inference_fallback",
                  "[AI_ENGINE_INFERENCE_FAILED:cause=panic:model=fbbr]   ",
                  tagInfo("panic", "fbbr", kInferenceFallback, std::nullopt, false)},
        ParseCase{"message_ends_at_the_first_detail_marker",
                  "[AI_ENGINE_INFERENCE_FAILED:cause=model_output:model=lama_inpaint] 输出异常|detail=a|detail=b",
                  tagInfo("model_output", "lama_inpaint", "输出异常", QStringLiteral("a|detail=b"), false)},
        ParseCase{"blank_detail_is_no_detail",
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=corrupt_model:model=skin_seg] 模型损坏|detail=  \t ",
                  tagInfo("corrupt_model", "skin_seg", "模型损坏", std::nullopt, true)},
        ParseCase{"message_and_detail_span_lines",
                  "[AI_ENGINE_INFERENCE_FAILED:cause=image_input:model=saliency] 第一行\n第二行|detail=x\ny",
                  tagInfo("image_input", "saliency", "第一行\n第二行", QStringLiteral("x\ny"), false)},
        ParseCase{"model_id_may_hold_a_colon",
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=onnx_runtime:model=sr:x4] 失败",
                  tagInfo("onnx_runtime", "sr:x4", "失败", std::nullopt, true)},
        ParseCase{"cause_with_a_colon_is_no_structured_tag",
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu:ep:model=face_mesh] 失败", std::nullopt},
        ParseCase{"unknown_kind_is_no_tag", "[AI_ENGINE_EXPORT_FAILED:cause=oom:model=x] 失败", std::nullopt},
        ParseCase{"kind_is_case_sensitive", "[ai_engine_inference_failed:cause=oom:model=x] 失败", std::nullopt},
        ParseCase{"legacy_form_ends_at_the_line_break", "Exception: [AI_ENGINE_INFERENCE_FAILED]  推理出错\n堆栈",
                  tagInfo("unknown", "", "推理出错", std::nullopt, false)},
        ParseCase{"legacy_form_without_message", "[AI_ENGINE_INFERENCE_FAILED]",
                  tagInfo("unknown", "", kInferenceFallback, std::nullopt, false)},
        ParseCase{"plain_text", "人脸检测模型未加载", std::nullopt}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// An engine reply offers two texts to search for a tag, its own message and what(), which wraps
// that message; the ordinary exception offers only what().
TEST(AiEngineErrorTexts, EngineReplyGivesItsTrimmedMessageFirstThenItsTextForm) {
  const EngineCallException reply("  [AI_ENGINE_INFERENCE_FAILED:cause=oom:model=x] 内存不足  ");
  const QStringList texts = aiEngineErrorTexts(reply);
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0], "[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=x] 内存不足");
  EXPECT_EQ(texts[1], QString::fromUtf8(reply.what()));

  EXPECT_EQ(aiEngineErrorTexts(EngineCallException("   ")).size(), 1) << "a blank message is left out";
  EXPECT_EQ(aiEngineErrorTexts(std::runtime_error("x")), QStringList{"x"});
}

TEST(AiEngineErrorTexts, ClassifiesAndWordsAnyErrorThatCarriesATag) {
  const EngineCallException loadFailure("[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_mesh] 网格模型加载失败");
  // An ordinary exception with a prefix before the tag: classification goes by the text, not by
  // the exception's type or where the tag starts.
  const std::runtime_error wrapped("wrapped: [AI_ENGINE_INFERENCE_FAILED:cause=oom:model=x] 内存不足|detail=d");
  const std::runtime_error plain("磁盘已满");

  EXPECT_TRUE(isAiEngineModelLoadFailed(loadFailure));
  EXPECT_FALSE(isAiEngineInferenceFailed(loadFailure));
  EXPECT_TRUE(isAiEngineInferenceFailed(wrapped));
  EXPECT_FALSE(isAiEngineModelLoadFailed(wrapped));
  EXPECT_FALSE(isAiEngineInferenceFailed(plain));

  EXPECT_EQ(extractAiEngineUserMessage(loadFailure), QStringLiteral("网格模型加载失败"));
  // Without a tag this gives nothing, while aiEngineUserMessage below falls back to the error's
  // own text.
  EXPECT_EQ(extractAiEngineUserMessage(plain), std::nullopt);
  // The detail d stays out of what the user reads.
  EXPECT_EQ(aiEngineUserMessage(wrapped, "检测失败: "), QStringLiteral("检测失败: 内存不足"));
  EXPECT_EQ(aiEngineUserMessage(plain, "导出失败: "), QStringLiteral("导出失败: 磁盘已满"));
}

TEST(AiEngineErrorTexts, AnUntaggedEngineReplyIsWordedByItsOwnMessage) {
  const EngineCallException reply(" 没有可用的聚类结果 ");
  // If both forms were equal, the checks below could not tell which one was used.
  ASSERT_NE(QString::fromUtf8(reply.what()), QStringLiteral("没有可用的聚类结果")) << "the text form wraps the message";
  EXPECT_EQ(aiEngineErrorText(reply), QStringLiteral("没有可用的聚类结果"));
  EXPECT_EQ(aiEngineUserMessage(reply, "分片失败: "), QStringLiteral("分片失败: 没有可用的聚类结果"));
  EXPECT_EQ(aiEngineErrorText(EngineCallException("  ")), QString::fromUtf8(EngineCallException("  ").what()))
      << "a blank message leaves the text form";
  EXPECT_EQ(aiEngineErrorText(std::runtime_error("磁盘已满")), QStringLiteral("磁盘已满"));
}

TEST(AiEngineErrorTexts, JobErrorTextOrItsAbsence) {
  // A missing text takes a fixed wording, an untagged one passes unchanged, and a tagged one is
  // cut down to its message.
  EXPECT_EQ(aiEngineMessageFromText(std::nullopt), QStringLiteral("分片失败"));
  EXPECT_EQ(aiEngineMessageFromText(QStringLiteral("照片无法读取")), QStringLiteral("照片无法读取"));
  EXPECT_EQ(aiEngineMessageFromText(QStringLiteral("[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=x] 内存不足")),
            QStringLiteral("内存不足"));
}

// The tracker takes the telemetry and the clock, so both are declared before it. Tests advance the
// clock by hand, so the one-minute limit is checked without waiting.
class AiEngineErrorTrackerTest : public testing::Test {
 protected:
  static EngineCallException tagged(const QString& model, const QString& message) {
    return EngineCallException(
        QStringLiteral("[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=%1] %2").arg(model, message).toStdString());
  }
  qsizetype tracked() const { return telemetry.named("app_error").size(); }

  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  AiEngineErrorTracker tracker{telemetry, clock};
};

TEST_F(AiEngineErrorTrackerTest, TheSameErrorGoesOutAtMostOnceAMinute) {
  const auto error = tagged("face_detection", "内存不足");
  tracker.trackAiEngineError(error, "face_cluster");
  // Milliseconds: 59900 + 100 makes 60000, and the limit ends exactly there. The call at 59900 is
  // dropped and does not restart the minute, or the third call would be dropped too.
  clock->advanceBy(59900);
  tracker.trackAiEngineError(error, "splash");
  EXPECT_EQ(tracked(), 1) << "59.9 s later, even from another source";
  clock->advanceBy(100);
  tracker.trackAiEngineError(error, "splash");
  EXPECT_EQ(tracked(), 2) << "60.0 s after the first";
}

TEST_F(AiEngineErrorTrackerTest, ADifferentErrorInBetweenResetsTheMemory) {
  const auto first = tagged("face_detection", "内存不足");
  // Same cause and message as the first but another model: the model is part of what makes an
  // error the same.
  const auto second = tagged("face_mesh", "内存不足");
  tracker.trackAiEngineError(first, "eye_detection");
  tracker.trackAiEngineError(second, "eye_detection");
  // Only the last error is remembered, so the first goes out again although no time has passed.
  tracker.trackAiEngineError(first, "eye_detection");
  EXPECT_EQ(tracked(), 3);
  tracker.trackAiEngineError(std::runtime_error("no tag"), "eye_detection");
  EXPECT_EQ(tracked(), 3) << "an error without a tag is not reported";
}

TEST_F(AiEngineErrorTrackerTest, EventCarriesTheParsedFieldsCutToTheirLimits) {
  // Each text is longer than its limit: 600 against 500 for the message, 1600 and 2000 against
  // 1500 for the detail and the stack trace. The message's character takes three bytes in UTF-8,
  // so the check also shows that the limit counts characters, not bytes.
  const QString longMessage(600, u'误');
  const QString longDetail(1600, u'd');
  const EngineCallException error(
      QStringLiteral("[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_parsing] %1|detail=%2")
          .arg(longMessage, longDetail)
          .toStdString());
  tracker.trackAiEngineError(error, "uncaught", QString(2000, u's'));

  ASSERT_EQ(tracked(), 1);
  const RecordedTrackEvent event = telemetry.named("app_error").front();
  EXPECT_EQ(event.moduleCode, "app");
  const QJsonObject props = event.fields.eventProps.value_or(QJsonObject());
  EXPECT_EQ(props.value("error_type").toString(), "gpu_ep");
  EXPECT_EQ(props.value("error_msg").toString(), longMessage.left(500));
  EXPECT_EQ(props.value("source_module").toString(), "uncaught");
  EXPECT_EQ(props.value("model_id").toString(), "face_parsing");
  // Sent for a load failure; the inference failure in the next test has no such key.
  EXPECT_EQ(props.value("error_stage").toString(), "model_load");
  EXPECT_EQ(props.value("error_detail").toString(), longDetail.left(1500));
  EXPECT_EQ(props.value("stack_trace").toString().size(), 1500);
}

TEST_F(AiEngineErrorTrackerTest, OptionalFieldsAreLeftOutWhenThereIsNothingToSay) {
  tracker.trackAiEngineError(tagged("saliency", "推理失败"), "face_cluster");
  const QJsonObject props = telemetry.named("app_error").front().fields.eventProps.value_or(QJsonObject());
  // keys() is sorted and the comparison is exact, so this also shows that error_detail,
  // error_stage and stack_trace are absent rather than empty.
  EXPECT_EQ(props.keys(), (QStringList{"error_msg", "error_type", "model_id", "source_module"}));
}

}  // namespace
}  // namespace model_init_test
