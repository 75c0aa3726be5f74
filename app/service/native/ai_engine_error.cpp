#include "service/native/ai_engine_error.h"

#include <QRegularExpression>

#include "bridge_client/engine_exceptions.h"

namespace {

const QRegularExpression& structuredTag() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(\[AI_ENGINE_(INFERENCE_FAILED|MODEL_LOAD_FAILED):cause=([^:\]]+):model=([^\]]+)\]\s*(.*?)(?:\|detail=(.*))?$)"),
      QRegularExpression::DotMatchesEverythingOption);
  return pattern;
}

const QRegularExpression& legacyTag() {
  static const QRegularExpression pattern(QStringLiteral(R"(\[AI_ENGINE_INFERENCE_FAILED\]\s*(.*))"));
  return pattern;
}

QString messageOrFallback(const QString& captured, bool isModelLoad) {
  const QString message = captured.trimmed();
  if (!message.isEmpty()) return message;
  return QString::fromUtf16(isModelLoad ? ai_engine_texts::kModelLoadFallback : ai_engine_texts::kInferenceFallback);
}

std::optional<QString> nonBlank(const QString& captured) {
  const QString trimmed = captured.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

bool anyTextContains(const std::exception& error, QLatin1StringView word) {
  for (const QString& text : aiEngineErrorTexts(error)) {
    if (text.contains(word)) return true;
  }
  return false;
}

}  // namespace

std::optional<AiEngineErrorInfo> parseAiEngineErrorText(const QString& text) {
  if (const QRegularExpressionMatch match = structuredTag().match(text); match.hasMatch()) {
    const bool isModelLoad = match.captured(1) == QLatin1StringView("MODEL_LOAD_FAILED");
    return AiEngineErrorInfo{match.captured(2), match.captured(3), messageOrFallback(match.captured(4), isModelLoad),
                             nonBlank(match.captured(5)), isModelLoad};
  }
  if (const QRegularExpressionMatch match = legacyTag().match(text); match.hasMatch()) {
    return AiEngineErrorInfo{QStringLiteral("unknown"), QString(), messageOrFallback(match.captured(1), false),
                             std::nullopt, false};
  }
  return std::nullopt;
}

QStringList aiEngineErrorTexts(const std::exception& error) {
  QStringList texts;
  if (const auto* reply = dynamic_cast<const EngineCallException*>(&error)) {
    const QString message = reply->message().trimmed();
    if (!message.isEmpty()) texts.append(message);
  }
  texts.append(QString::fromUtf8(error.what()));
  return texts;
}

QString aiEngineErrorText(const std::exception& error) { return aiEngineErrorTexts(error).constFirst(); }

std::optional<AiEngineErrorInfo> parseAiEngineError(const std::exception& error) {
  for (const QString& text : aiEngineErrorTexts(error)) {
    if (std::optional<AiEngineErrorInfo> info = parseAiEngineErrorText(text)) return info;
  }
  return std::nullopt;
}

bool isAiEngineInferenceFailed(const std::exception& error) {
  return anyTextContains(error, QLatin1StringView("AI_ENGINE_INFERENCE_FAILED"));
}

bool isAiEngineModelLoadFailed(const std::exception& error) {
  return anyTextContains(error, QLatin1StringView("AI_ENGINE_MODEL_LOAD_FAILED"));
}

std::optional<QString> extractAiEngineUserMessage(const std::exception& error) {
  if (std::optional<AiEngineErrorInfo> info = parseAiEngineError(error)) return info->userMessage;
  return std::nullopt;
}

QString aiEngineUserMessage(const std::exception& error, const QString& prefix) {
  return prefix + extractAiEngineUserMessage(error).value_or(aiEngineErrorText(error));
}

QString aiEngineMessageFromText(const std::optional<QString>& text) {
  if (!text) return QString::fromUtf16(ai_engine_texts::kMissingJobError);
  if (std::optional<AiEngineErrorInfo> info = parseAiEngineErrorText(*text)) return info->userMessage;
  return *text;
}
