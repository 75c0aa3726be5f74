// Reads the engine's tagged error texts on the app side: the tag in front of a failed load or inference
// ("[AI_ENGINE_<KIND>:cause=<cause>:model=<id>] <message>|detail=<detail>", or the older
// "[AI_ENGINE_INFERENCE_FAILED] <message>") gives the cause, the model and the message to show. None of
// these functions fails: an error without a tag gives none or the fallbacks described below.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

#include "app_export.h"

namespace ai_engine_texts {
inline constexpr char16_t kModelLoadFallback[] = u"AI 模型加载失败，请重新启动应用；若仍失败，请重新安装应用";
inline constexpr char16_t kInferenceFallback[] = u"AI 推理失败，请重试";
// What the face-clustering controller shows for a failed job that left no error text.
inline constexpr char16_t kMissingJobError[] = u"分片失败";
}  // namespace ai_engine_texts

struct AiEngineErrorInfo {
  QString errorType;  // the cause word ("gpu_ep", "oom", ...); "unknown" for the older form
  QString modelId;    // empty for the older form
  QString userMessage;  // trimmed; the kind's fallback when the tag carries no message
  std::optional<QString> detail;  // trimmed; none when absent or blank
  bool isModelLoad = false;

  bool operator==(const AiEngineErrorInfo&) const = default;
};

// The info of the first tag in the text: the structured form first, then the older one.
APP_EXPORT std::optional<AiEngineErrorInfo> parseAiEngineErrorText(const QString& text);

// The texts of an error in the order they are inspected: the engine's message, trimmed, when the error is
// an engine error reply with a non-empty message; then the error's text form.
APP_EXPORT QStringList aiEngineErrorTexts(const std::exception& error);

// The error in words fit for users and logs: the engine's own message for an engine error reply that has
// one (without the exception's type around it), else the error's text form.
APP_EXPORT QString aiEngineErrorText(const std::exception& error);

// The first of the error's texts that carries a tag decides.
APP_EXPORT std::optional<AiEngineErrorInfo> parseAiEngineError(const std::exception& error);
APP_EXPORT bool isAiEngineInferenceFailed(const std::exception& error);
APP_EXPORT bool isAiEngineModelLoadFailed(const std::exception& error);
APP_EXPORT std::optional<QString> extractAiEngineUserMessage(const std::exception& error);
// The prefix followed by the tagged user message, or by aiEngineErrorText when there is no tag.
APP_EXPORT QString aiEngineUserMessage(const std::exception& error, const QString& prefix);
// The tagged user message of a job's error text; the text itself without a tag; "分片失败" without a text.
APP_EXPORT QString aiEngineMessageFromText(const std::optional<QString>& text);
