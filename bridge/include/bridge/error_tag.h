// The tag in front of the engine's coded errors of model loading and inference,
//
//   "[CODE:cause=CAUSE:model=ID] USER MESSAGE|detail=DETAIL"
//
// and its older form "[AI_ENGINE_INFERENCE_FAILED] USER MESSAGE". The engine writes it and the app reads it
// to show the user message, so the form is fixed and both sides take it from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bridge {

inline constexpr std::string_view kModelLoadFailedCode = "AI_ENGINE_MODEL_LOAD_FAILED";
inline constexpr std::string_view kInferenceFailedCode = "AI_ENGINE_INFERENCE_FAILED";

enum class ErrorTagKind { model_load, inference };

// What a tag says, its parts copied as they stand (untrimmed).
struct ErrorTag {
  ErrorTagKind kind = ErrorTagKind::inference;
  bool legacy = false;  // the older form, an inference failure with no cause, model or detail
  std::string cause;
  std::string model;
  std::string message;
  std::optional<std::string> detail;  // none when no "|detail=" follows the message
  bool operator==(const ErrorTag&) const = default;
};

// "[{code}:cause={cause}:model={model}] {message}|detail={detail}", the parts as given.
std::string error_tag_text(std::string_view code, std::string_view cause, std::string_view model,
                           std::string_view message, std::string_view detail);

// The first tag in `text`: the structured form wherever it stands, else the older one.
//
// Structured: the cause is one or more characters other than ':' and ']', the model one or more other
// than ']'. Spaces after the tag are skipped; the message runs to the first "|detail=" and the detail
// from there to the end, across lines. Without a detail, one line break that ends the text is not part of
// the message. Older form: spaces after it are skipped, then the message runs to the end of its line.
// A space is an ASCII one: ' ', '\t', '\n', '\v', '\f' or '\r'.
std::optional<ErrorTag> parse_error_tag(std::string_view text);

}  // namespace bridge
