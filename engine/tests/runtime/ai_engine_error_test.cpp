/*
 * Fixes how the raw text of a failed model load or inference becomes a cause word and a Chinese
 * message for the user. Tables of inputs drive the two classifiers; the keyword tests, the retry
 * decisions, the lower-casing and the cut of long details are then checked on their own. The last
 * tests join the pieces: the coded text holds the cause, the model id, the user message and a
 * shortened detail, while the log line holds the text in full. Expected strings are spelled out,
 * so a change of wording or of keyword order shows up here.
 */
#include "runtime/ai_engine_error.h"

#include <string>

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace engine {
namespace {

using testing::LogCapture;

// Expected user messages, written out so that a changed wording fails here. Loading and inference
// share the memory message; the GPU messages differ by how far the switch to the CPU had gone.
constexpr std::string_view kOom = "内存不足，请关闭其他占用内存的程序后重试";
constexpr std::string_view kMissing = "模型文件不完整，请连接网络后重新启动应用；若仍失败，请重新安装应用";
constexpr std::string_view kCorrupt = "AI 模型文件异常，请重新启动应用；若仍失败，请重新安装应用";
constexpr std::string_view kLoadGpuAfterFallback =
    "硬件加速加载失败，已自动切换 CPU 仍失败，请将操作系统更新到最新版本后重启应用；若仍失败，请重新安装应用";
constexpr std::string_view kLoadGpu = "硬件加速加载失败，请将操作系统更新到最新版本后重启应用；若仍失败，请重新安装应用";
constexpr std::string_view kLoadFailed = "AI 模型加载失败，请重新启动应用；若仍失败，请重新安装应用";
constexpr std::string_view kPanic = "AI 处理时发生内部错误，请重试";
constexpr std::string_view kImage = "图片无法正常处理，请检查是否损坏、尺寸是否异常，或换一张图片重试";
constexpr std::string_view kOutput = "AI 识别结果异常，请重试；若仍失败可尝试换一张图片";
constexpr std::string_view kInferGpuAfterRetry = "AI 加速异常且已自动切换仍失败，请在「性能设置」中关闭 GPU 加速后重试";
constexpr std::string_view kInferGpuOnCpu = "AI 推理失败，请在「性能设置」中关闭 GPU 加速后重试";
constexpr std::string_view kInferGpuOnGpu = "硬件加速异常，请在「性能设置」中关闭 GPU 加速后重试";
constexpr std::string_view kInferFailed = "AI 推理失败，请重试";

// n copies of a three-byte character, so a byte-based cut would show.
std::string chinese_chars(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "错";
  return text;
}

TEST(AiEngineError, LoadCausesFirstMatchWins) {
  struct Case {
    const char* text;
    // True when the load had already been tried again on the CPU. It decides only once the file,
    // memory and corruption keywords have failed to match: "something odd" becomes gpu_ep with it,
    // while "disk exploded" without it stays unknown.
    bool fell_back;
    const char* cause;
    std::string_view message;
  };
  // Rows that match several keywords fix the order of the checks, so moving a check changes their
  // cause. Mixed case must match as well, as in "Cannot Allocate". "we support nothing" counts as
  // a runtime error because the word "support" alone is enough.
  const Case cases[] = {
      {"模型文件不存在: /models/a.onnx", false, "missing_file", kMissing},
      // Missing file outranks memory, memory outranks corruption, corruption outranks the fall-back.
      {"tokenizer: out of memory", true, "missing_file", kMissing},
      {"Out Of Memory while reading checksum", true, "oom", kOom},
      {"Cannot Allocate 400 bytes", false, "oom", kOom},
      {"bad checksum in CoreML model", false, "corrupt_model", kCorrupt},
      {"Load model from x failed: Protobuf parsing failed.", true, "corrupt_model", kCorrupt},
      {"ONNX model is Corrupt", false, "corrupt_model", kCorrupt},
      {"Node (Conv_3) output arg not found", false, "corrupt_model", kCorrupt},
      // After a fall-back the GPU cause holds without any GPU keyword.
      {"something odd", true, "gpu_ep", kLoadGpuAfterFallback},
      {"CoreML execution provider is not supported in this build. ", false, "gpu_ep", kLoadGpu},
      {"could not be registered", false, "gpu_ep", kLoadGpu},
      {"Tensor type mismatch", false, "onnx_runtime", kLoadFailed},
      {"we support nothing", false, "onnx_runtime", kLoadFailed},
      {"disk exploded", false, "unknown", kLoadFailed},
      {"", false, "unknown", kLoadFailed},
  };
  for (const auto& c : cases) {
    const ClassifiedError classified = classify_load_error(c.text, c.fell_back);
    // The cause needs its own check: onnx_runtime and unknown share one message, so the message
    // alone would not show a mix-up.
    EXPECT_EQ(cause_word(classified.cause), c.cause) << c.text;
    EXPECT_EQ(classified.user_message, c.message) << c.text;
  }
}

TEST(AiEngineError, InferenceCausesFirstMatchWins) {
  struct Case {
    const char* text;
    // Chooses between two GPU messages when no retry took place: false gives kInferGpuOnGpu, true
    // gives kInferGpuOnCpu. It does not imply a GPU cause by itself, since "weird" with only this
    // flag set stays unknown.
    bool ran_on_cpu;
    // Outranks ran_on_cpu in the choice of GPU message: "mlmodel" with both flags set gives
    // kInferGpuAfterRetry. Panic, memory and image keywords still come first, as "Shape Mismatch"
    // with both flags shows.
    bool after_cpu_retry;
    const char* cause;
    std::string_view message;
  };
  // The first row holds both a panic and OOM and must come out as a panic. Memory, image and
  // output keywords each beat "CoreML" in the same text, so a bad picture does not lead to advice
  // about GPU settings. "zoom lens" is a memory error because "oom" is found inside "zoom".
  const Case cases[] = {
      {"推理 panic: index out of bounds, OOM", false, true, "panic", kPanic},
      {"OUT OF MEMORY in CoreML", false, true, "oom", kOom},
      {"zoom lens", true, false, "oom", kOom},
      {"输入图像尺寸无效 in CoreML", false, false, "image_input", kImage},
      {"Shape Mismatch", true, true, "image_input", kImage},
      {"维度 3 非法", true, false, "image_input", kImage},
      {"ROI outside", true, false, "image_input", kImage},
      {"输出为空 coreml", false, false, "model_output", kOutput},
      {"len=3 与模型不符", true, false, "model_output", kOutput},
      {"CoreML error compiling", false, false, "gpu_ep", kInferGpuOnGpu},
      {"ExecutionProviderFailure", true, false, "gpu_ep", kInferGpuOnCpu},
      {"mlmodel", true, true, "gpu_ep", kInferGpuAfterRetry},
      // After the CPU retry the GPU cause holds without a GPU keyword.
      {"weird", false, true, "gpu_ep", kInferGpuAfterRetry},
      {"Non-zero status code returned while running Session", false, false, "onnx_runtime", kInferFailed},
      {"weird", true, false, "unknown", kInferFailed},
  };
  for (const auto& c : cases) {
    const ClassifiedError classified = classify_inference_error(c.text, c.ran_on_cpu, c.after_cpu_retry);
    EXPECT_EQ(cause_word(classified.cause), c.cause) << c.text;
    EXPECT_EQ(classified.user_message, c.message) << c.text;
  }
}

TEST(AiEngineError, KeywordTestsAreSubstringTests) {
  using Test = bool (*)(std::string_view);
  struct Case {
    // Printed on failure, because a function pointer would not tell which keyword test went wrong.
    const char* name;
    Test test;
    const char* text;
    bool expected;
  };
  // Pairs of near misses mark where a match ends. "alloc failed" is too short for the memory test,
  // "推理panic" lacks the space, and "路径不存在" lacks the colon. Others need a second word: "onnx
  // model", "node x", "shape" and "len=3" do not match until a word such as "invalid" or "was not
  // found" joins them.
  const Case cases[] = {
      {"memory", is_memory_error, "zoom", true},
      {"memory", is_memory_error, "allocation failed", true},
      {"memory", is_memory_error, "alloc failed", false},
      {"runtime", is_runtime_error, "support", true},
      {"runtime", is_runtime_error, "tensors", true},
      {"runtime", is_runtime_error, "nothing here", false},
      {"panic", is_panic_error, "推理 panic: x", true},
      {"panic", is_panic_error, "推理panic", false},
      // Raw: upper-case OCR and "不存在" anywhere after it.
      {"missing", is_missing_file_error, "OCR 检测模型不存在", true},
      {"missing", is_missing_file_error, "ocr 检测模型不存在", false},
      {"missing", is_missing_file_error, "路径不存在: /a", true},
      {"missing", is_missing_file_error, "路径不存在", false},
      {"missing", is_missing_file_error, "Tokenizer broken", false},
      {"missing", is_missing_file_error, "DINOv2 模型不存在", true},
      {"missing", is_missing_file_error, "无父目录", true},
      {"corrupt", is_corrupt_model_error, "onnx model is invalid", true},
      {"corrupt", is_corrupt_model_error, "onnx model fine", false},
      {"corrupt", is_corrupt_model_error, "node x was not found", true},
      {"corrupt", is_corrupt_model_error, "node x", false},
      {"corrupt", is_corrupt_model_error, "magic number", true},
      {"gpu", is_gpu_ep_error, "loading a dll", true},
      {"gpu", is_gpu_ep_error, "neural network compile", true},
      {"gpu", is_gpu_ep_error, "plain cpu", false},
      {"image", is_image_input_error, "size 0x0", true},
      {"image", is_image_input_error, "shape is invalid", true},
      {"image", is_image_input_error, "shape fine", false},
      {"image", is_image_input_error, "维度", false},
      {"output", is_model_output_error, "length mismatch", true},
      {"output", is_model_output_error, "len=3", false},
      {"output", is_model_output_error, "输出格式不对", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.test(c.text), c.expected) << c.name << ": " << c.text;
}

TEST(AiEngineError, ProviderFailureDecisions) {
  // A load failure another provider may cure: neither a missing file nor a corrupt model.
  EXPECT_TRUE(is_load_provider_failure("CoreML execution provider is not supported in this build. "));
  // Memory is judged differently by the two decisions: a load that ran out of memory may still
  // succeed on another provider, but an inference that did so is not worth a CPU retry, as checked
  // further down.
  EXPECT_TRUE(is_load_provider_failure("out of memory"));
  EXPECT_FALSE(is_load_provider_failure("模型文件不存在: /a.onnx"));
  EXPECT_FALSE(is_load_provider_failure("INVALID PROTOBUF"));
  // The overload for an EngineError must reach the same answer as the one for plain text, here
  // from the message with an empty cause list.
  EXPECT_FALSE(is_load_provider_failure(EngineError{"Failed To Parse", {}}));

  // An inference failure a CPU retry cannot cure.
  EXPECT_TRUE(is_not_provider_failure("推理 panic: boom"));
  EXPECT_TRUE(is_not_provider_failure("Out Of Memory"));
  EXPECT_TRUE(is_not_provider_failure("Invalid Image"));
  EXPECT_TRUE(is_not_provider_failure("输出为空"));
  // Both a GPU error and a general runtime error leave the CPU retry open.
  EXPECT_FALSE(is_not_provider_failure("CoreML error compiling model"));
  EXPECT_FALSE(is_not_provider_failure("Non-zero status code"));
  EXPECT_EQ(inference_panic_text("boom"), "推理 panic: boom");
  // Ties the writer of the panic text to its recogniser. If the prefix changed on one side only, a
  // panic would be taken for a provider failure and the inference would be run again on the CPU.
  EXPECT_TRUE(is_not_provider_failure(inference_panic_text("boom")));
}

TEST(AiEngineError, LowerCaseIsUnicode) {
  struct Case {
    std::string text;
    std::string lowered;
  };
  const Case cases[] = {
      {"Out Of MEMORY", "out of memory"},
      {"内存不足 OOM", "内存不足 oom"},
      {"CHEC\u212ASUM", "checksum"},       // KELVIN SIGN lowers to ASCII k
      {"\u0130NVALID", "i\u0307nvalid"},   // full lower case of CAPITAL I WITH DOT ABOVE
      {"\u00C4\u0391", "\u00E4\u03B1"},    // beyond ASCII, from the C library's tables
      {"a\xff" "B\xe4", "a\xff" "b\xe4"},  // bytes that are not UTF-8 stay
  };
  for (const auto& c : cases) EXPECT_EQ(lower_unicode(c.text), c.lowered) << c.text;
  EXPECT_TRUE(is_corrupt_model_error(lower_unicode("CHEC\u212ASUM")));
  // The combining dot stays between "i" and "nvalid", so the lowered text does not contain
  // "invalid", and "onnx model" alone is not enough for corruption.
  EXPECT_FALSE(is_corrupt_model_error(lower_unicode("ONNX MODEL \u0130NVALID")));
}

TEST(AiEngineError, DetailIsCutAfter480Characters) {
  struct Case {
    std::string text;
    std::string detail;
  };
  // The limit counts characters, and the ellipsis comes on top of it. 481 three-byte characters
  // (1443 bytes) keep 480 of them (1440 bytes) plus "…". In the row with the stray byte, "a", the
  // byte and 478 of the 479 "b" make up the 480.
  const Case cases[] = {
      {chinese_chars(479), chinese_chars(479)},
      {chinese_chars(480), chinese_chars(480)},
      {chinese_chars(481), chinese_chars(480) + "…"},
      {std::string(480, 'a') + "bcd", std::string(480, 'a') + "…"},
      {"a\xff" + std::string(479, 'b'), "a\xff" + std::string(478, 'b') + "…"},  // a stray byte counts as one
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate_detail(c.text), c.detail) << c.text.size();
}

TEST(AiEngineError, MissingFileLoadErrorIsCodedByteForByte) {
  const EngineError error = model_load_error_from_text("face_detection", "模型文件不存在: /opt/m/a b.onnx", false);
  EXPECT_EQ(error.message,
            "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=face_detection] "
            "模型文件不完整，请连接网络后重新启动应用；若仍失败，请重新安装应用|detail=模型文件不存在: /opt/m/a b.onnx");
  // text() appends its causes to the message, so a filled list would add a "Caused by" block
  // behind the coded text.
  EXPECT_TRUE(error.causes.empty());
  EXPECT_EQ(error.text(), error.message);
}

TEST(AiEngineError, CodedTextsInsertIdAndDetailUnescaped) {
  // The id, the line break and the "|" go in as they are, so "odd:id]" and the closing bracket
  // give "]]". The cause list of the source error is left out, and "CPU" does not appear in the
  // coded text. The fall-back flag makes this gpu_ep, as the text has no keyword.
  const EngineError load =
      format_model_load_error("odd:id]", EngineError{"line one\nline two|x", {"ignored cause"}}, true, "CPU");
  EXPECT_EQ(load.message, std::string("[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=odd:id]] ") +
                              std::string(kLoadGpuAfterFallback) + "|detail=line one\nline two|x");

  // " OOM" stands behind the 480-character cut, yet the cause is oom: the text has to be
  // classified before it is shortened, or this would come out as unknown.
  const EngineError infer = format_inference_error("saliency", chinese_chars(481) + " OOM", false, false);
  EXPECT_EQ(infer.message, "[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=saliency] " + std::string(kOom) +
                               "|detail=" + chinese_chars(480) + "…");

  const EngineError infer_gpu = format_inference_error("face_mesh", EngineError{"CoreML failed", {}}, false, false);
  EXPECT_EQ(infer_gpu.message,
            "[AI_ENGINE_INFERENCE_FAILED:cause=gpu_ep:model=face_mesh] " + std::string(kInferGpuOnGpu) +
                "|detail=CoreML failed");
}

TEST(AiEngineError, LogLinesCarryTheWholeText) {
  LogCapture capture;
  // 507 characters, with the only keyword at the very end: the log must show what the coded detail
  // would have cut off.
  const std::string long_text = chinese_chars(500) + " coreml";
  format_model_load_error("face_quality", long_text, false, "CoreML");
  format_inference_error("landmark_106", long_text, true, false);
  const auto lines = capture.lines();
  // Stops the test here when the count is wrong, since both entries are indexed next. Each call
  // logs exactly one line; the load line also names the provider it was given, the inference line
  // has no such field.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[ERROR] vexilo_ai_native::common::ai_engine_error - [onnx] face_quality 加载失败 cause=gpu_ep "
                      "ep=CoreML（用户提示: " + std::string(kLoadGpu) + "）: " + long_text);
  EXPECT_EQ(lines[1], "[ERROR] vexilo_ai_native::common::ai_engine_error - [onnx] landmark_106 推理失败 cause=gpu_ep"
                      "（用户提示: " + std::string(kInferGpuOnCpu) + "）: " + long_text);
}

}  // namespace
}  // namespace engine
