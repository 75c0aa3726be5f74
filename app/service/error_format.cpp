#include "service/error_format.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

#include "bridge_client/engine_exceptions.h"
#include "data/app_storage.h"
#include "data/database_exceptions.h"
#include "service/native/ai_engine_error.h"
#include "service/native/model_state_error.h"
#include "utils/readonly_database_failure.h"

namespace {

const QString kModelLoadText = QString::fromUtf16(ai_engine_texts::kModelLoadFallback);
const QString kIncompleteResourcesText = QStringLiteral("AI 资源不完整，请连接网络后重新启动应用；若仍失败，请重新安装应用");
const QString kUnknownErrorText = QStringLiteral("未知错误，请重试");

// Linux has no download-on-demand folders like the cloud-synced ones this text once mentioned, so the
// steps are the file manager's.
const QString kReadonlyDatabaseText = QStringList{
    QStringLiteral("本地数据库无法写入（只读）。"),
    QStringLiteral("处理办法："),
    QStringLiteral("1. 在文件管理器中打开上述数据库所在文件夹"),
    QStringLiteral("2. 在文件夹的「属性 → 权限」中确认当前用户可读写"),
}.join(QLatin1Char('\n'));

bool isMissingResource(const QString& text) {
  return text.contains(QStringLiteral("模型文件不存在")) || text.contains(QStringLiteral("不存在:")) ||
         (text.contains(QStringLiteral("OCR")) && text.contains(QStringLiteral("不存在"))) ||
         text.contains(QStringLiteral("未知 AI 组件"));
}

// The inference runtime's name "ort" counts only as a word of its own ("ort session lost", "Ort::Exception"):
// searched anywhere it would also match a photo's path or words such as "import", "report" or "Sports", and
// the user would be told to reload the models instead of being told what went wrong.
bool namesEngineInternals(const QString& text) {
  static constexpr std::array<QLatin1StringView, 7> kMarkers = {
      QLatin1StringView("onnx"),   QLatin1StringView("directml"), QLatin1StringView("coreml"),
      QLatin1StringView("execution provider"), QLatin1StringView("ocr init"), QLatin1StringView("ocr det"),
      QLatin1StringView("ocr rec")};
  static const QRegularExpression kRuntimeWord(QStringLiteral("(?<![a-z0-9])ort(?![a-z0-9])"));
  const QString lowered = text.toLower();
  for (const QLatin1StringView marker : kMarkers) {
    if (lowered.contains(marker)) return true;
  }
  return kRuntimeWord.match(lowered).hasMatch();
}

// A Windows drive path, or "/users/" exactly as written. Home folders ("/home/<name>/", like "/Users/<name>/"
// elsewhere) are not treated as paths here.
bool namesFilePath(const QString& text) {
  static const QRegularExpression kDrive(QStringLiteral("[a-z]:\\\\"), QRegularExpression::CaseInsensitiveOption);
  return kDrive.match(text).hasMatch() || text.contains(QStringLiteral("/users/"));
}

// The error's own sentence when it is one of the app's state errors.
std::optional<QString> stateErrorMessage(const std::exception& error) {
  const bool isStateError = dynamic_cast<const AppStorageStateError*>(&error) != nullptr ||
                            dynamic_cast<const DatabaseStateError*>(&error) != nullptr ||
                            dynamic_cast<const ModelStateError*>(&error) != nullptr ||
                            dynamic_cast<const EngineStateError*>(&error) != nullptr;
  if (!isStateError) return std::nullopt;
  return QString::fromUtf8(error.what());
}

// The engine's text of an engine failure turned into text ("EngineCallException(<text>)"), without the
// exception's name; other texts unchanged.
QString withoutEngineExceptionName(const QString& text) {
  static const QRegularExpression kWrapped(QStringLiteral("^Engine(?:Call|Panic)Exception\\((.*)\\)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = kWrapped.match(text);
  return match.hasMatch() ? match.captured(1).trimmed() : text;
}

}  // namespace

QString errorOwnText(const std::exception& error) {
  if (const auto* engine = dynamic_cast<const EngineReplyException*>(&error)) return engine->message().trimmed();
  return QString::fromUtf8(error.what());
}

QString userFacingTechnicalMessage(const QString& text) {
  if (isMissingResource(text)) {
    return text.contains(QStringLiteral("未知 AI 组件")) ? kModelLoadText : kIncompleteResourcesText;
  }
  if (namesEngineInternals(text) || namesFilePath(text)) return kModelLoadText;
  return text;
}

QString shortenSqliteMessage(const QString& text) {
  if (!text.contains(QStringLiteral("SqliteException")) && !text.contains(QStringLiteral("SqliteError"))) return text;
  static const QRegularExpression kSqliteError(QStringLiteral("SqliteException\\(\\d+\\):[^)]+\\)"),
                                               QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression kReadonly(QStringLiteral("attempt to write a readonly database"),
                                            QRegularExpression::CaseInsensitiveOption);
  if (const QRegularExpressionMatch match = kSqliteError.match(text); match.hasMatch()) return match.captured();
  if (const QRegularExpressionMatch match = kReadonly.match(text); match.hasMatch()) return match.captured();
  return text;
}

QString formatUserErrorText(const QString& errorText) {
  const QString text = withoutEngineExceptionName(errorText.trimmed());
  if (isReadonlyDatabaseError(text)) return kReadonlyDatabaseText;
  const QString outcome = userFacingTechnicalMessage(shortenSqliteMessage(text));
  if (outcome.isEmpty() || outcome == QStringLiteral("Exception") || outcome.endsWith(QStringLiteral("()"))) {
    return kUnknownErrorText;
  }
  return outcome;
}

namespace {

QString formatException(const std::exception& error) {
  if (const std::optional<QString> message = stateErrorMessage(error)) return userFacingTechnicalMessage(*message);
  if (const auto* readonly = dynamic_cast<const DatabaseReadonlyException*>(&error)) return readonly->message();
  if (const auto* incompatible = dynamic_cast<const DatabaseIncompatibleException*>(&error)) {
    return incompatible->message();
  }
  if (const std::optional<QString> engineMessage = extractAiEngineUserMessage(error)) return *engineMessage;
  if (const auto* engineError = dynamic_cast<const EngineReplyException*>(&error)) {
    const QString message = engineError->message().trimmed();
    return message.isEmpty() ? kModelLoadText : userFacingTechnicalMessage(message);
  }
  return formatUserErrorText(QString::fromUtf8(error.what()));
}

}  // namespace

QString formatUserError(const std::exception& error) {
  const QString text = formatException(error);
  return text.isEmpty() ? kUnknownErrorText : text;
}
