#include "service/ai_image/ai_image_api_errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>

#include "bridge_client/engine_exceptions.h"
#include "service/ai_image/ai_image_api_vendor.h"

AiImageApiException::AiImageApiException(const QString& userText) : std::runtime_error(userText.toStdString()) {}

namespace {

constexpr int kMaxAspectRatio = 3;

bool containsAny(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (text.contains(QString::fromUtf8(word).toLower())) return true;
  }
  return false;
}

bool matches(const QString& text, const QRegularExpression& pattern) { return pattern.match(text).hasMatch(); }

const QRegularExpression& sizeCodePattern() {
  static const QRegularExpression pattern(QStringLiteral("OGP_AI_SIZE:([a-z_]+)(?::\\d+(?:\\.\\d+)?(?:x\\d+)?)?"));
  return pattern;
}

const QRegularExpression& sizePairPattern() {
  static const QRegularExpression pattern(QStringLiteral("\\b\\d{2,5}\\s*[x×]\\s*\\d{2,5}\\b"));
  return pattern;
}

// Texts of the runtime that name code rather than a problem: stack frames and library paths.
bool shortEnoughToShow(const QString& text) {
  static const QRegularExpression httpStatus(QStringLiteral("^HTTP\\s*\\d{3}\\b"), QRegularExpression::CaseInsensitiveOption);
  if (text.size() >= 161) return false;
  if (text.contains(QLatin1String("package:")) || text.contains(QLatin1String("#0 ")) || text.contains(QLatin1String("std::"))) {
    return false;
  }
  return !matches(text.trimmed(), httpStatus);
}

QString withDetail(const QString& message, const QString& detail) {
  if (!detail.isEmpty() && shortEnoughToShow(detail) && !message.contains(detail)) {
    return message + QStringLiteral("\n详情：") + detail;
  }
  return message;
}

QString textOfOtherFailure(QString text) {
  text = text.trimmed();
  static const QRegularExpression engineCall(QStringLiteral("^EngineCallException\\((.*)\\)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
  if (const QRegularExpressionMatch match = engineCall.match(text); match.hasMatch()) return match.captured(1).trimmed();
  for (const QLatin1String prefix : {QLatin1String("StateError: "), QLatin1String("Exception: ")}) {
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0) text.remove(at, prefix.size());
  }
  return text.trimmed();
}

const char* const kLaozhangTokenText =
    "不要使用默认令牌，请在老张控制台「新增令牌」，计费选「按量」，分组选 Sora2Official 或 GPTImage2 Enterprise。";

bool sizeConstraintHolds(const QString& lowered, const std::optional<QString>& apiMessage, const QString& errorText) {
  const QString s = lowered + u' ' + apiMessage.value_or(QString()).toLower() + u' ' + errorText.toLower();
  if (s.contains(QLatin1String("ogp_ai_size:"))) return true;
  if (containsAny(s, {"选区尺寸不符合", "选区过于细长", "选区尺寸过小", "选区无法满足", "选区过小", "参考图尺寸不符合", "参考图过小",
                      "参考图过小或比例过扁", "上传规划失败", "aspect ratio", "must be divisible by 16", "divisible by 16",
                      "invalid size", "unsupported size", "too many pixels", "too few pixels", "min pixels", "max pixels",
                      "655360", "8294400"})) {
    return true;
  }
  const bool sizePair = matches(s, sizePairPattern());
  if (containsAny(s, {"invalid value", "invalid_value", "size must", "resolution"}) &&
      (sizePair || containsAny(s, {"size", "pixel", "aspect", "width", "height", "尺寸", "像素"}))) {
    return true;
  }
  return sizePair && containsAny(s, {"size", "dimension", "width", "height", "像素", "尺寸"});
}

QString aspectText() {
  return QStringLiteral("框选区域太细长了，长短边比例不能超过 %1:1。\n请把较短的一边拉大一些后再试。").arg(kMaxAspectRatio);
}

QString sizeCodeText(const QString& code) {
  if (code == QLatin1String("selection_aspect")) return aspectText();
  if (code == QLatin1String("selection_too_small")) return QStringLiteral("框选区域太小了，请扩大选区后再试。");
  if (code == QLatin1String("reference_too_small")) {
    return QStringLiteral("参考图太小或太细长（长短边比例不能超过 %1:1），请换一张后再试。").arg(kMaxAspectRatio);
  }
  if (code == QLatin1String("reference_invalid")) return QStringLiteral("参考图尺寸不符合要求，请换一张后再试。");
  return QStringLiteral("选区尺寸不符合要求，请调整框选后再试。");
}

QString refusalText(const QString& lowered, const std::optional<QString>& apiMessage,
                    std::optional<AiImageApiProvider> provider) {
  const QString message = apiMessage.value_or(QString()).trimmed();
  const QString x = lowered + (apiMessage ? u' ' + message.toLower() : QString());
  if (containsAny(x, {"content policy", "content_policy", "moderation", "safety", "blocked", "inappropriate", "nsfw", "violat",
                      "审核", "违规", "敏感"})) {
    return withDetail(QStringLiteral("内容审核未通过：图片或提示词可能触发了服务商安全策略，请修改提示词或缩小选区后重试"), message);
  }
  if (provider == AiImageApiProvider::laozhang) return withDetail(QString::fromUtf8(kLaozhangTokenText), message);
  if (containsAny(x, {"permission", "forbidden", "access denied", "not allowed", "no access", "scope", "无权", "权限", "令牌",
                      "token group", "分组", "按量", "按次", "enterprise", "sora2official"})) {
    return withDetail(QStringLiteral("API Key 权限不足：当前 Key 可能没有图像编辑接口权限，请在服务商控制台确认令牌类型与分组设置"),
                      message);
  }
  if (!message.isEmpty() && shortEnoughToShow(message)) return QStringLiteral("请求被拒绝：") + message;
  return QStringLiteral("请求被拒绝（403）：请检查 API Key 是否具有图像编辑权限；若图片含人物，也可能被内容审核拦截");
}

QString connectionText(std::optional<AiImageApiProvider> provider) {
  if (!provider) return QStringLiteral("无法连接到 API 服务器，请检查 Base URL、网络、代理或防火墙后重试");
  const QString label = aiImageApiProviderLabel(*provider);
  if (*provider == AiImageApiProvider::openAiOfficial || *provider == AiImageApiProvider::googleAiOfficial) {
    return QStringLiteral("无法连接到 ") + label + QStringLiteral(" 官方服务，请检查网络与代理；中国大陆用户建议选择中转站");
  }
  return QStringLiteral("无法连接到 ") + label + QStringLiteral(" 服务，请检查网络、代理或 Base URL 后重试");
}

bool isGatewayTrouble(const QString& lowered, std::optional<int> status) {
  static const QRegularExpression http5xx(QStringLiteral("\\bhttp\\s*5\\d{2}\\b"));
  return (status && *status >= 500) || containsAny(lowered, {"bad gateway", "gateway timeout", "service unavailable", "openresty"}) ||
         matches(lowered, http5xx);
}

}  // namespace

std::optional<QString> extractApiErrorMessage(const AiImageErrorBody& body) {
  QJsonObject object;
  if (const auto* json = std::get_if<QJsonValue>(&body); json && json->isObject()) {
    object = json->toObject();
  } else if (const auto* text = std::get_if<QString>(&body)) {
    const QString trimmed = text->trimmed();
    if (!trimmed.startsWith(u'{')) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    if (!document.isObject()) return std::nullopt;
    object = document.object();
  } else {
    return std::nullopt;
  }
  const QJsonValue error = object.value(QLatin1String("error"));
  if (error.isObject()) {
    const QString message = aiImageJsonText(error[QLatin1String("message")]).trimmed();
    if (!message.isEmpty()) return message;
  }
  if (error.isString() && !error.toString().trimmed().isEmpty()) return error.toString().trimmed();
  const QString message = aiImageJsonText(object.value(QLatin1String("message"))).trimmed();
  if (!message.isEmpty()) return message;
  return std::nullopt;
}

QString aiImageFailureText(const AiImageFailure& failure) {
  if (const auto* text = std::get_if<QString>(&failure)) return textOfOtherFailure(*text);
  try {
    std::rethrow_exception(std::get<std::exception_ptr>(failure));
  } catch (const AiImageApiException& ours) {
    return ours.text().trimmed();
  } catch (const EngineCallException& engine) {
    return engine.message().trimmed();
  } catch (const std::exception& other) {
    return textOfOtherFailure(QString::fromUtf8(other.what()));
  }
}

QString friendlyAiImageApiError(const AiImageFailure& failure, std::optional<AiImageApiProvider> provider,
                                std::optional<int> statusCode, const std::optional<QString>& apiMessage) {
  const QString e = aiImageFailureText(failure);
  const QString message = apiMessage.value_or(QString()).trimmed();
  const QString t = message.isEmpty() ? e : e + u' ' + message;
  const QString l = t.toLower();
  const auto status = [&](int code) { return statusCode == code; };
  if (status(401) || containsAny(l, {"401", "invalid api key", "incorrect api key", "unauthorized"})) {
    return QStringLiteral("API Key 无效或未授权，请检查设置中的 Key 是否正确");
  }
  if (containsAny(l, {"socketexception", "clientexception", "connection refused", "connection reset", "connection closed",
                      "failed host lookup", "network is unreachable", "handshake", "bad_decrypt", "bad_record_mac",
                      "software caused connection abort"})) {
    return connectionText(provider);
  }
  if (containsAny(l, {"timeout", "timed out"})) return QStringLiteral("请求超时，请检查网络后重试");
  if (isGatewayTrouble(l, statusCode)) {
    if (!provider) return QStringLiteral("当前调用的 API 服务商暂时无法响应，请稍后重试");
    return QStringLiteral("当前 API 服务商（") + aiImageApiProviderLabel(*provider) + QStringLiteral("）暂时无法响应，请稍后重试");
  }
  if (status(404) || containsAny(l, {"404", "model_not_found", "not found"})) {
    return QStringLiteral("接口或模型不可用，请检查服务商与模型是否支持当前功能");
  }
  if (status(429) || containsAny(l, {"429", "rate limit", "too many requests"})) return QStringLiteral("请求过于频繁，请稍后再试");
  if (containsAny(l, {"insufficient", "quota", "balance", "余额", "exceeded your current quota", "billing"})) {
    if (provider == AiImageApiProvider::laozhang) return QStringLiteral("账户余额不足或计费方式不匹配，请确认已按文档新增按量令牌并充值");
    return QStringLiteral("账户余额不足或额度已用完，请充值后重试");
  }
  if (sizeConstraintHolds(l, apiMessage, e)) return aiImageSizeConstraintText(e);
  if (provider == AiImageApiProvider::laozhang &&
      containsAny(l, {"分组", "按量", "按次", "token group", "sora2official", "enterprise", "令牌"})) {
    return QString::fromUtf8(kLaozhangTokenText);
  }
  if (status(403) || containsAny(l, {"403", "content policy", "moderation", "safety"})) return refusalText(l, apiMessage, provider);
  if (containsAny(l, {"未返回图片", "无法解码", "base url 未配置"})) return t;
  if (!message.isEmpty() && shortEnoughToShow(message)) return withDetail(QStringLiteral("API 返回错误"), message);
  if (shortEnoughToShow(e)) return e;
  if (!statusCode) return QStringLiteral("AI 重绘失败，请检查 API 设置与网络后重试");
  return QStringLiteral("API 请求失败（%1），请检查设置与网络后重试").arg(*statusCode);
}

bool isAiImageSizeConstraintError(const AiImageFailure& failure) {
  if (extractOgpAiSizeErrorCode(failure)) return true;
  const QString e = aiImageFailureText(failure);
  return sizeConstraintHolds(e.toLower(), std::nullopt, e);
}

std::optional<QString> extractOgpAiSizeErrorCode(const AiImageFailure& failure) {
  const QRegularExpressionMatch match = sizeCodePattern().match(aiImageFailureText(failure));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured();
}

QString aiImageSizeConstraintText(const QString& errorText) {
  if (const QRegularExpressionMatch match = sizeCodePattern().match(errorText); match.hasMatch()) {
    return sizeCodeText(match.captured(1));
  }
  const QString text = errorText.trimmed();
  static const QRegularExpression aboutRatio(QStringLiteral("约\\s*\\d+(?:\\.\\d+)?:1"));
  if (text.contains(QStringLiteral("参考图"))) return QStringLiteral("参考图尺寸不符合要求，请换一张后再试。");
  if (text.contains(QStringLiteral("过于细长")) || matches(text, aboutRatio)) return aspectText();
  if (containsAny(text, {"选区尺寸过小", "选区无法满足", "选区过小"})) return QStringLiteral("框选区域太小了，请扩大选区后再试。");
  return QStringLiteral("选区尺寸不符合要求，请调整框选后再试。");
}
