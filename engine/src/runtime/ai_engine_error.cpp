/*
 * Turns the text of a failed model load or inference into a coded error. The text goes through
 * keyword tests in a fixed order, and the first match sets the cause and the user message; it is
 * then logged whole and packed, shortened, into the coded form. The decisions
 * is_load_provider_failure and is_not_provider_failure reuse the same tests, so a changed keyword
 * can affect them as well as the message. The one piece of shared state is the locale table, built
 * on first need.
 */
#include "runtime/ai_engine_error.h"

#include <clocale>
#include <cwctype>
#include <initializer_list>
#include <locale.h>

#include <fmt/format.h>

#include "bridge/utf8.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr std::string_view kAiEngineErrorModule = "vexilo_ai_native::common::ai_engine_error";

namespace message {
// Views over string literals, which live as long as the program, so a ClassifiedError can be
// copied and kept without owning its text.
constexpr std::string_view oom = "内存不足，请关闭其他占用内存的程序后重试";
constexpr std::string_view missing_file = "模型文件不完整，请连接网络后重新启动应用；若仍失败，请重新安装应用";
constexpr std::string_view corrupt_model = "AI 模型文件异常，请重新启动应用；若仍失败，请重新安装应用";
constexpr std::string_view load_gpu_after_fallback =
    "硬件加速加载失败，已自动切换 CPU 仍失败，请将操作系统更新到最新版本后重启应用；若仍失败，请重新安装应用";
constexpr std::string_view load_gpu = "硬件加速加载失败，请将操作系统更新到最新版本后重启应用；若仍失败，请重新安装应用";
constexpr std::string_view load_failed = "AI 模型加载失败，请重新启动应用；若仍失败，请重新安装应用";
constexpr std::string_view panic = "AI 处理时发生内部错误，请重试";
constexpr std::string_view image_input = "图片无法正常处理，请检查是否损坏、尺寸是否异常，或换一张图片重试";
constexpr std::string_view model_output = "AI 识别结果异常，请重试；若仍失败可尝试换一张图片";
constexpr std::string_view infer_gpu_after_retry = "AI 加速异常且已自动切换仍失败，请在「性能设置」中关闭 GPU 加速后重试";
constexpr std::string_view infer_gpu_on_cpu = "AI 推理失败，请在「性能设置」中关闭 GPU 加速后重试";
constexpr std::string_view infer_gpu_on_gpu = "硬件加速异常，请在「性能设置」中关闭 GPU 加速后重试";
constexpr std::string_view infer_failed = "AI 推理失败，请重试";
}  // namespace message

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const auto word : words) {
    if (contains(text, word)) return true;
  }
  return false;
}

// The C.UTF-8 character tables of the C library, for letters beyond ASCII. Absent when the locale is not
// installed; the keyword tests do not depend on them (see lower_code_point).
class Utf8CaseTables {
 public:
  Utf8CaseTables() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {}
  char32_t lower(char32_t cp) const {
    // Without the locale the letter stays as it is: É would not become é, which no keyword needs.
    if (locale_ == locale_t{}) return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale_));
  }

 private:
  locale_t locale_;  // kept for the life of the process
};

const Utf8CaseTables& case_tables() {
  // Built once, even with several threads calling, and not before a letter comes that append_lower
  // does not handle itself.
  static NoDestructor<Utf8CaseTables> tables;
  return tables.get();
}

// The keywords are ASCII or Chinese, so only letters whose lower case is ASCII decide a test; those are
// handled here without the C library: A-Z, KELVIN SIGN, and CAPITAL I WITH DOT ABOVE, whose full lower
// case is "i" followed by COMBINING DOT ABOVE.
void append_lower(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp));
  } else if (cp == U'\u212A') {
    out.push_back('k');
  } else if (cp == U'\u0130') {
    // Two bytes of input become three here, so the output may outgrow the size lower_unicode
    // reserved.
    out.push_back('i');
    bridge::append_utf8(out, U'\u0307');
  } else {
    bridge::append_utf8(out, case_tables().lower(cp));
  }
}

EngineError coded_error(std::string_view code, const ClassifiedError& classified, std::string_view model_id,
                        std::string_view error_text) {
  return EngineError{coded_error_text(code, classified, model_id, error_text), {}};
}

}  // namespace

std::string_view cause_word(ErrorCause cause) {
  switch (cause) {
    case ErrorCause::panic: return "panic";
    case ErrorCause::oom: return "oom";
    case ErrorCause::missing_file: return "missing_file";
    case ErrorCause::corrupt_model: return "corrupt_model";
    case ErrorCause::image_input: return "image_input";
    case ErrorCause::model_output: return "model_output";
    case ErrorCause::gpu_ep: return "gpu_ep";
    case ErrorCause::onnx_runtime: return "onnx_runtime";
    case ErrorCause::unknown: return "unknown";
  }
  // Reached only by a value outside the enumerators; leaving out a default label lets the compiler
  // warn when a new cause has no case.
  return "unknown";
}

std::string lower_unicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const bridge::Utf8Step step = bridge::utf8_step(text, pos);
    if (step.valid) {
      append_lower(out, step.code_point);
    } else {
      // Copies one byte and then advances by step.length, so keeping every bad byte relies on
      // utf8_step reporting length 1 for an invalid step.
      out.push_back(text[pos]);
    }
    pos += step.length;
  }
  return out;
}

bool is_memory_error(std::string_view lowered) {
  return contains_any(lowered, {"out of memory", "oom", "内存不足", "cannot allocate", "allocation failed"});
}

// Needs the original case because keywords such as "OCR" and "DINOv2" hold capitals, which lowered
// text would no longer match.
bool is_missing_file_error(std::string_view raw) {
  if (contains_any(raw, {"模型文件不存在", "不存在:", "tokenizer", "不支持的模型", "无父目录", "DINOv2 模型不存在",
                         "闭眼检测模型不存在"})) {
    return true;
  }
  // Naming OCR is not enough; the text must also say that something does not exist.
  return contains(raw, "OCR") && contains(raw, "不存在");
}

bool is_corrupt_model_error(std::string_view lowered) {
  if (contains_any(lowered, {"invalid protobuf", "protobuf parsing", "model parsing", "failed to parse", "graph input",
                             "checksum", "magic number"})) {
    return true;
  }
  // The words need not be adjacent: "invalid onnx model" and "onnx model is corrupt" both match.
  if (contains(lowered, "onnx model") && contains_any(lowered, {"invalid", "corrupt"})) return true;
  return contains(lowered, "node") && contains(lowered, "not found");
}

// "execution provider" is also a keyword of is_runtime_error; both classifiers ask here first, so
// such a text ends as gpu_ep rather than onnx_runtime.
bool is_gpu_ep_error(std::string_view lowered) {
  return contains_any(lowered, {"exception during initialization",
                                "executionproviderfailure",
                                "execution provider",
                                "ep fail",
                                "could not be registered",
                                "failed to register",
                                "loadlibrary",
                                "dll",
                                "directml",
                                "coreml",
                                "ort_runtime_exception",
                                "runtimeexception",
                                "compiling model",
                                "compiler error",
                                "error compiling",
                                "failed to build the model",
                                "mlmodel",
                                "neural network"});
}

bool is_image_input_error(std::string_view lowered) {
  if (contains_any(lowered, {"尺寸无效", "尺寸非法", "尺寸为 0", "尺寸不匹配", "尺寸不正确", "invalid image",
                             "invalid dimensions", "image dimensions", "0x0", "边界框", "裁切", "解码", "无法读取",
                             "魔数", "roi", "输入图像", "输入维度", "识别输入", "图片尺寸"})) {
    return true;
  }
  if (contains(lowered, "shape") && contains_any(lowered, {"mismatch", "invalid"})) return true;
  return contains(lowered, "维度") && contains(lowered, "非法");
}

bool is_model_output_error(std::string_view lowered) {
  if (contains_any(lowered, {"输出为空", "格式错误", "输出格式", "length mismatch"})) return true;
  return contains(lowered, "len=") && contains(lowered, "模型");
}

// These words are broad, so the classifiers ask this test last, after the more specific causes.
bool is_runtime_error(std::string_view lowered) {
  return contains_any(lowered, {"onnx", "ort", "tensor", "session", "execution provider"});
}

// Matches the prefix that inference_panic_text writes; changing either text alone would make
// panics fall through to other causes.
bool is_panic_error(std::string_view lowered) { return contains(lowered, "推理 panic"); }

// Takes the raw text because its two tests need different forms: the missing-file test reads it as
// given, the corrupt-model test lowercased. A memory failure that matches neither returns true.
bool is_load_provider_failure(std::string_view error_text) {
  return !is_missing_file_error(error_text) && !is_corrupt_model_error(lower_unicode(error_text));
}

bool is_load_provider_failure(const EngineError& error) { return is_load_provider_failure(error.message); }

// The same four tests precede the GPU test in classify_inference_error, so a text that returns
// true here is never classed as gpu_ep, even with after_cpu_retry.
bool is_not_provider_failure(std::string_view error_text) {
  const std::string lowered = lower_unicode(error_text);
  return is_panic_error(lowered) || is_memory_error(lowered) || is_image_input_error(lowered) ||
         is_model_output_error(lowered);
}

std::string inference_panic_text(std::string_view panic_message) { return fmt::format("推理 panic: {}", panic_message); }

// The order decides when several keywords occur: "failed to parse onnx model: out of memory" gives
// oom, because memory is tested before corruption.
ClassifiedError classify_load_error(std::string_view error_text, bool fell_back) {
  if (is_missing_file_error(error_text)) return {ErrorCause::missing_file, message::missing_file};
  const std::string lowered = lower_unicode(error_text);
  if (is_memory_error(lowered)) return {ErrorCause::oom, message::oom};
  if (is_corrupt_model_error(lowered)) return {ErrorCause::corrupt_model, message::corrupt_model};
  // After a fallback, any text that got this far counts as gpu_ep, with or without a GPU keyword;
  // "session failed" would otherwise give onnx_runtime.
  if (fell_back) return {ErrorCause::gpu_ep, message::load_gpu_after_fallback};
  if (is_gpu_ep_error(lowered)) return {ErrorCause::gpu_ep, message::load_gpu};
  if (is_runtime_error(lowered)) return {ErrorCause::onnx_runtime, message::load_failed};
  return {ErrorCause::unknown, message::load_failed};
}

ClassifiedError classify_inference_error(std::string_view error_text, bool ran_on_cpu, bool after_cpu_retry) {
  const std::string lowered = lower_unicode(error_text);
  if (is_panic_error(lowered)) return {ErrorCause::panic, message::panic};
  if (is_memory_error(lowered)) return {ErrorCause::oom, message::oom};
  if (is_image_input_error(lowered)) return {ErrorCause::image_input, message::image_input};
  if (is_model_output_error(lowered)) return {ErrorCause::model_output, message::model_output};
  // A failure after the CPU retry is gpu_ep even without a GPU keyword, and its message wins over
  // ran_on_cpu. With a keyword and no retry, ran_on_cpu picks between the two remaining messages.
  if (is_gpu_ep_error(lowered) || after_cpu_retry) {
    if (after_cpu_retry) return {ErrorCause::gpu_ep, message::infer_gpu_after_retry};
    return {ErrorCause::gpu_ep, ran_on_cpu ? message::infer_gpu_on_cpu : message::infer_gpu_on_gpu};
  }
  if (is_runtime_error(lowered)) return {ErrorCause::onnx_runtime, message::infer_failed};
  return {ErrorCause::unknown, message::infer_failed};
}

// Advances a whole code point at a time, so the cut does not fall inside a multi-byte character. A
// text of 481 letters "a" gives 480 of them and "…", 483 bytes in all.
std::string truncate_detail(std::string_view text) {
  size_t pos = 0;
  for (size_t chars = 0; chars < kDetailMaxChars; ++chars) {
    if (pos >= text.size()) return std::string(text);
    pos += bridge::utf8_step(text, pos).length;
  }
  // A text of exactly kDetailMaxChars ends the loop with pos at its end, before the check inside
  // can run again; without this test it would gain a needless "…".
  if (pos >= text.size()) return std::string(text);
  return std::string(text.substr(0, pos)) + "…";
}

std::string coded_error_text(std::string_view code, const ClassifiedError& classified, std::string_view model_id,
                             std::string_view error_text) {
  return bridge::error_tag_text(code, cause_word(classified.cause), model_id, classified.user_message,
                                truncate_detail(error_text));
}

// Classification and log get the whole text, so a keyword past the detail limit still sets the
// cause; only the detail in the returned error is shortened.
EngineError format_model_load_error(std::string_view model_id, std::string_view error_text, bool fell_back,
                                    std::string_view provider) {
  const ClassifiedError classified = classify_load_error(error_text, fell_back);
  log_error(kAiEngineErrorModule, "[onnx] {} 加载失败 cause={} ep={}（用户提示: {}）: {}", model_id, cause_word(classified.cause),
            provider, classified.user_message, error_text);
  return coded_error(kModelLoadFailedCode, classified, model_id, error_text);
}

EngineError format_model_load_error(std::string_view model_id, const EngineError& error, bool fell_back,
                                    std::string_view provider) {
  return format_model_load_error(model_id, error.message, fell_back, provider);
}

EngineError model_load_error_from_text(std::string_view model_id, std::string_view text, bool fell_back) {
  return format_model_load_error(model_id, text, fell_back, "CPU");
}

EngineError format_inference_error(std::string_view model_id, std::string_view error_text, bool ran_on_cpu,
                                   bool after_cpu_retry) {
  const ClassifiedError classified = classify_inference_error(error_text, ran_on_cpu, after_cpu_retry);
  log_error(kAiEngineErrorModule, "[onnx] {} 推理失败 cause={}（用户提示: {}）: {}", model_id, cause_word(classified.cause),
            classified.user_message, error_text);
  return coded_error(kInferenceFailedCode, classified, model_id, error_text);
}

// The returned error is built anew from the message, so nothing else held in `error` is carried
// over.
EngineError format_inference_error(std::string_view model_id, const EngineError& error, bool ran_on_cpu,
                                   bool after_cpu_retry) {
  return format_inference_error(model_id, error.message, ran_on_cpu, after_cpu_retry);
}

}  // namespace engine
