/*
 * Checks that error texts with an engine tag are written and parsed the same way. One test sends
 * field values through error_tag_text() and parse_error_tag() and compares the result with what
 * went in; the other feeds hand-written texts to the parser alone. Expected values come from
 * structured_tag() for the form with cause and model and from legacy_tag() for the bare form, and
 * shown_tag() turns a parsed result into the failure message.
 */
#include "bridge/error_tag.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bridge {
namespace {

// Fills ErrorTag by position, with the legacy flag false. A detail of nullopt means the text had
// no detail marker, which is a different result from an empty detail.
ErrorTag structured_tag(ErrorTagKind kind, std::string cause, std::string model, std::string message,
                        std::optional<std::string> detail) {
  return {kind, false, std::move(cause), std::move(model), std::move(message), std::move(detail)};
}

// The bare form carries nothing but a message, so cause and model are empty and detail is absent.
// The kind is fixed, as the parser accepts this form for inference alone.
ErrorTag legacy_tag(std::string message) { return {ErrorTagKind::inference, true, {}, {}, std::move(message), {}}; }

// Brackets around the parts make leading and trailing spaces visible, and "none" against "[]"
// tells an absent detail from an empty one. It accepts an empty optional, so it can be called
// whatever the parser returned.
std::string shown_tag(const std::optional<ErrorTag>& tag) {
  if (!tag) return "no tag";
  return (tag->kind == ErrorTagKind::model_load ? "load" : "inference") + std::string(tag->legacy ? " legacy" : "") +
         " cause[" + tag->cause + "] model[" + tag->model + "] message[" + tag->message + "] detail" +
         (tag->detail ? "[" + *tag->detail + "]" : " none");
}

TEST(ErrorTag, WrittenTagsReadBackPartForPart) {
  struct Parts {
    std::string_view code;
    ErrorTagKind kind;
    std::string cause, model, message, detail;
  };
  // The values hold characters that the format itself uses: a colon in the model, bars and line
  // breaks in the detail, a marker inside the detail. In the last case the message is empty, so
  // the text after the bracket is a space and "|detail=detail=|detail= x"; splitting at the first
  // marker gives back "detail=|detail= x". The empty detail in the third case must come back as
  // present and empty.
  const Parts cases[] = {
      {kModelLoadFailedCode, ErrorTagKind::model_load, "missing_file", "face_detection", "模型文件不完整",
       "模型文件不存在: /opt/m/a b.onnx"},
      {kInferenceFailedCode, ErrorTagKind::inference, "oom", "sr:x4", "内存不足", "a|b: c\nd|\n"},
      {kInferenceFailedCode, ErrorTagKind::inference, "gpu_ep", "m", "第一行\n第二行", ""},
      {kModelLoadFailedCode, ErrorTagKind::model_load, "unknown", "odd id", "", "detail=|detail= x"},
  };
  for (const Parts& c : cases) {
    const std::string text = error_tag_text(c.code, c.cause, c.model, c.message, c.detail);
    const auto tag = parse_error_tag(text);
    // An optional without a value compares unequal to the expected tag, so a text that is not
    // parsed fails here without being dereferenced.
    EXPECT_EQ(tag, structured_tag(c.kind, c.cause, c.model, c.message, c.detail)) << text << "\n" << shown_tag(tag);
  }
  // Pins the exact text. The round trip above would still pass if writer and parser changed their
  // format together.
  EXPECT_EQ(error_tag_text(kModelLoadFailedCode, "oom", "m", "内存不足", "alloc"),
            "[AI_ENGINE_MODEL_LOAD_FAILED:cause=oom:model=m] 内存不足|detail=alloc");
}

struct TagCase {
  const char* name;
  std::string text;
  std::optional<ErrorTag> tag;
};

TEST(ErrorTag, ReadsTheFirstTagOfAText) {
  constexpr auto load = ErrorTagKind::model_load;
  constexpr auto inference = ErrorTagKind::inference;
  // The pairs of similar texts mark the limits of the rules. A final line break is dropped from a
  // message without detail ("a\nb\n\n" gives "a\nb\n") but kept in a detail. The older form stops
  // at the first \n, so a \r before it stays in the message. A cause ends at its first colon, so
  // "gpu:ep" breaks the tag, while a model runs to the first closing bracket and may hold colons.
  const TagCase cases[] = {
      {"after other text, without detail",
       "Exception: [AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_detection] 人脸检测模型加载失败",
       structured_tag(load, "gpu_ep", "face_detection", "人脸检测模型加载失败", std::nullopt)},
      {"spaces after the tag are skipped, the parts are not trimmed",
       "[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=face_parsing] \t\r\v\f\n内存不足 |detail= alloc 4GB failed ",
       structured_tag(inference, "oom", "face_parsing", "内存不足 ", " alloc 4GB failed ")},
      {"only ASCII spaces are skipped", "[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=x] \u00A0m",
       structured_tag(inference, "oom", "x", "\u00A0m", std::nullopt)},
      {"the message ends at the first detail marker",
       "[AI_ENGINE_INFERENCE_FAILED:cause=model_output:model=lama] 输出异常|detail=a|detail=b",
       structured_tag(inference, "model_output", "lama", "输出异常", "a|detail=b")},
      {"the detail runs to the end across lines",
       "[AI_ENGINE_INFERENCE_FAILED:cause=image_input:model=saliency] 第一行\n第二行|detail=x|y: z\nw\n",
       structured_tag(inference, "image_input", "saliency", "第一行\n第二行", "x|y: z\nw\n")},
      {"a message without detail leaves one final line break out",
       "[AI_ENGINE_INFERENCE_FAILED:cause=panic:model=fbbr] a\nb\n\n",
       structured_tag(inference, "panic", "fbbr", "a\nb\n", std::nullopt)},
      {"a tag with nothing after it", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=rtmpose]",
       structured_tag(load, "missing_file", "rtmpose", "", std::nullopt)},
      {"the model may hold a colon", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=onnx_runtime:model=sr:x4] 失败",
       structured_tag(load, "onnx_runtime", "sr:x4", "失败", std::nullopt)},
      {"the model ends at the first bracket", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=odd:id]] 失败",
       structured_tag(load, "gpu_ep", "odd:id", "] 失败", std::nullopt)},
      {"a malformed tag does not stop the search",
       "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu:ep:model=a] x [AI_ENGINE_INFERENCE_FAILED:cause=oom:model=b] y",
       structured_tag(inference, "oom", "b", "y", std::nullopt)},
      {"the structured form wins over an older tag before it",
       "[AI_ENGINE_INFERENCE_FAILED] old [AI_ENGINE_MODEL_LOAD_FAILED:cause=c:model=m] new",
       structured_tag(load, "c", "m", "new", std::nullopt)},
      {"older form, to the end of its line", "Exception: [AI_ENGINE_INFERENCE_FAILED]  推理出错\n堆栈",
       legacy_tag("推理出错")},
      {"older form skips line breaks before its message", "[AI_ENGINE_INFERENCE_FAILED]\n\n msg \r\nrest",
       legacy_tag("msg \r")},
      {"older form without message", "[AI_ENGINE_INFERENCE_FAILED]", legacy_tag("")},
      {"older form after a malformed tag", "[AI_ENGINE_INFERENCE_FAILED:cause=:model=m] [AI_ENGINE_INFERENCE_FAILED] x",
       legacy_tag("x")},
      {"a cause with a colon", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu:ep:model=face_mesh] 失败", std::nullopt},
      {"an empty cause", "[AI_ENGINE_INFERENCE_FAILED:cause=:model=m] 失败", std::nullopt},
      {"an empty model", "[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=] 失败", std::nullopt},
      {"an unclosed tag", "[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=m 失败", std::nullopt},
      {"an unknown kind", "[AI_ENGINE_EXPORT_FAILED:cause=oom:model=x] 失败", std::nullopt},
      {"the older form is for inference only", "[AI_ENGINE_MODEL_LOAD_FAILED] 失败", std::nullopt},
      {"the kind is case sensitive", "[ai_engine_inference_failed:cause=oom:model=x] 失败", std::nullopt},
      {"no tag", "人脸检测模型未加载", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const TagCase& c : cases) {
    const auto tag = parse_error_tag(c.text);
    // Both sides are optionals here, so a case that expects nullopt passes just when the parser
    // finds no tag.
    EXPECT_EQ(tag, c.tag) << c.name << ": " << shown_tag(tag);
  }
}

}  // namespace
}  // namespace bridge
