/*
 * Turns engine failures into a cause, a model and a user message by running the bridge's tag
 * parser over the error's texts. The functions that take an exception all start from
 * aiEngineErrorTexts, whose order decides which text wins. parseAiEngineErrorText does the
 * conversion for exceptions and for plain job texts alike.
 */
#include "service/native/ai_engine_error.h"

#include <string_view>

#include "bridge/error_tag.h"
#include "bridge_client/engine_exceptions.h"

namespace {

QString fromUtf8View(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QLatin1StringView latin1View(std::string_view text) { return QLatin1StringView(text.data(), qsizetype(text.size())); }

QString messageOrFallback(const QString& captured, bool isModelLoad) {
  const QString message = captured.trimmed();
  if (!message.isEmpty()) return message;
  return QString::fromUtf16(isModelLoad ? ai_engine_texts::kModelLoadFallback : ai_engine_texts::kInferenceFallback);
}

// Makes a blank detail count as none, so a detail that is set always has visible text.
std::optional<QString> nonBlank(const QString& captured) {
  const QString trimmed = captured.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// A plain substring search without parsing: a text that contains the code matches even when no
// complete tag can be read from it.
bool anyTextContains(const std::exception& error, QLatin1StringView word) {
  for (const QString& text : aiEngineErrorTexts(error)) {
    if (text.contains(word)) return true;
  }
  return false;
}

}  // namespace

std::optional<AiEngineErrorInfo> parseAiEngineErrorText(const QString& text) {
  // Kept in a local so that the bytes are still there when the tag's parts are copied into
  // QStrings below.
  const QByteArray utf8 = text.toUtf8();
  const std::optional<bridge::ErrorTag> tag = bridge::parse_error_tag(std::string_view(utf8.constData(), utf8.size()));
  if (!tag) return std::nullopt;
  const bool isModelLoad = tag->kind == bridge::ErrorTagKind::model_load;
  return AiEngineErrorInfo{tag->legacy ? QStringLiteral("unknown") : fromUtf8View(tag->cause), fromUtf8View(tag->model),
                           messageOrFallback(fromUtf8View(tag->message), isModelLoad),
                           tag->detail ? nonBlank(fromUtf8View(*tag->detail)) : std::nullopt, isModelLoad};
}

QStringList aiEngineErrorTexts(const std::exception& error) {
  QStringList texts;
  if (const auto* reply = dynamic_cast<const EngineCallException*>(&error)) {
    const QString message = reply->message().trimmed();
    if (!message.isEmpty()) texts.append(message);
  }
  // Added unconditionally, so the list is never empty and constFirst() in aiEngineErrorText is
  // valid.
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
  return anyTextContains(error, latin1View(bridge::kInferenceFailedCode));
}

bool isAiEngineModelLoadFailed(const std::exception& error) {
  return anyTextContains(error, latin1View(bridge::kModelLoadFailedCode));
}

std::optional<QString> extractAiEngineUserMessage(const std::exception& error) {
  if (std::optional<AiEngineErrorInfo> info = parseAiEngineError(error)) return info->userMessage;
  return std::nullopt;
}

QString aiEngineUserMessage(const std::exception& error, const QString& prefix) {
  return prefix + extractAiEngineUserMessage(error).value_or(aiEngineErrorText(error));
}

// Only a missing text gets the fixed job error; a text that is present but has no tag comes back
// as it is, even when blank.
QString aiEngineMessageFromText(const std::optional<QString>& text) {
  if (!text) return QString::fromUtf16(ai_engine_texts::kMissingJobError);
  if (std::optional<AiEngineErrorInfo> info = parseAiEngineErrorText(*text)) return info->userMessage;
  return *text;
}
