// The user's texts for failures of the AI image services, row by row, and the service's own message.
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "bridge_client/engine_exceptions.h"
#include "service/ai_image/ai_image_api_errors.h"

namespace {

using Provider = std::optional<AiImageApiProvider>;

const QString kConnectionNoProvider = QStringLiteral("无法连接到 API 服务器，请检查 Base URL、网络、代理或防火墙后重试");
// Expected for a size complaint in a service's own message and also for a size code with no text
// of its own, such as other_code.
const QString kSelectionSize = QStringLiteral("选区尺寸不符合要求，请调整框选后再试。");
const QString kAspect = QStringLiteral("框选区域太细长了，长短边比例不能超过 3:1。\n请把较短的一边拉大一些后再试。");
// Stands alone for a token group error at 400; the 403 row expects it with the service's message
// added as a detail line.
const QString kLaozhangToken =
    QStringLiteral("不要使用默认令牌，请在老张控制台「新增令牌」，计费选「按量」，分组选 Sora2Official 或 GPTImage2 Enterprise。");

TEST(AiImageErrorsTest, ApiMessageFromErrorBodies) {
  const struct {
    // A body is a parsed JSON value, raw text that may or may not hold JSON, or std::monostate
    // when there is none.
    AiImageErrorBody body;
    // A blank message counts as missing, so the search goes on: {"error": {"message": " "},
    // "message": "top"} gives "top", while {"error": " "} alone gives nullopt. Text that is not
    // valid JSON also gives nullopt and is not quoted as a message.
    std::optional<QString> message;
  } cases[] = {{QJsonValue(QJsonObject{{"error", QJsonObject{{"message", " bad key "}}}}), QStringLiteral("bad key")},
               {QString(R"(  {"error": "  quota  "} )"), QStringLiteral("quota")},
               {QString(R"({"error": {"message": " "}, "message": "top"})"), QStringLiteral("top")},
               {QString(R"({"error": " "})"), std::nullopt},
               {QString("<html>502</html>"), std::nullopt},
               {QString("{broken"), std::nullopt},
               {QJsonValue(QJsonArray{}), std::nullopt},
               {std::monostate{}, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(extractApiErrorMessage(c.body), c.message);
}

TEST(AiImageErrorsTest, FailureTextsLoseRuntimePrefixes) {
  const struct {
    // Either a plain text or a captured exception; both must end up as the same kind of trimmed
    // text.
    AiImageFailure failure;
    // Prefixes are removed repeatedly: "StateError: Exception: broken" loses two of them. The
    // EngineCallException wrapper loses its brackets and outer blanks, but the line break and the
    // blank inside "inner\n line" stay.
    const char* text;
  } cases[] = {{QString("  StateError: Exception: broken  "), "broken"},
               {QString("EngineCallException(\n inner\n line )"), "inner\n line"},
               {std::make_exception_ptr(AiImageApiException(" 用户文本 ")), "用户文本"},
               {std::make_exception_ptr(EngineCallException(" engine said ")), "engine said"},
               {std::make_exception_ptr(std::runtime_error("Exception: other")), "other"}};
  for (const auto& c : cases) EXPECT_EQ(aiImageFailureText(c.failure), QString::fromUtf8(c.text));
}

TEST(AiImageErrorsTest, FriendlyTextsRowByRow) {
  // Too long to be quoted to the user: the last row expects a text with the status 418 only,
  // whereas the short "prompt too long" is shown as a detail.
  const QString longMessage(200, u'm');
  const struct {
    const char* name;
    // The raw error text. It decides the row when there is no status, as "request timed out" and
    // "openresty error page" do.
    QString failure;
    // Changes the wording for the same kind of failure: a dropped connection names the official
    // service or the relay, and an exhausted quota at laozhang also mentions the billing mode.
    Provider provider;
    // The status can outrank the message: "Invalid size 1000x1000" gives the key text at 401 but
    // the selection size text at 400.
    std::optional<int> status;
    // The service's own message, which splits one status into several texts: at 403 it separates
    // moderation, missing permission, a plain refusal and a refusal without a reason.
    std::optional<QString> apiMessage;
    QString text;
  } cases[] = {
      {"401 over size", "HTTP 401", std::nullopt, 401, "Invalid size 1000x1000",
       "API Key 无效或未授权，请检查设置中的 Key 是否正确"},
      {"connection, no provider", "connection reset by peer", std::nullopt, std::nullopt, std::nullopt, kConnectionNoProvider},
      {"connection, official", "Failed host lookup", AiImageApiProvider::googleAiOfficial, std::nullopt, std::nullopt,
       "无法连接到 Google AI 官方服务，请检查网络与代理；中国大陆用户建议选择中转站"},
      {"connection, relay", "handshake failed", AiImageApiProvider::apiyi, std::nullopt, std::nullopt,
       "无法连接到 API易 服务，请检查网络、代理或 Base URL 后重试"},
      {"timeout", "request timed out", std::nullopt, std::nullopt, std::nullopt, "请求超时，请检查网络后重试"},
      {"502 without provider", "HTTP 502", std::nullopt, 502, std::nullopt, "当前调用的 API 服务商暂时无法响应，请稍后重试"},
      {"gateway by text", "openresty error page", AiImageApiProvider::laozhang, std::nullopt, std::nullopt,
       "当前 API 服务商（老张 API）暂时无法响应，请稍后重试"},
      {"404", "HTTP 404", std::nullopt, 404, std::nullopt, "接口或模型不可用，请检查服务商与模型是否支持当前功能"},
      {"429", "HTTP 429", std::nullopt, 429, std::nullopt, "请求过于频繁，请稍后再试"},
      {"quota", "HTTP 402", std::nullopt, 402, "You exceeded your current quota", "账户余额不足或额度已用完，请充值后重试"},
      {"quota laozhang", "HTTP 402", AiImageApiProvider::laozhang, 402, "余额不足",
       "账户余额不足或计费方式不匹配，请确认已按文档新增按量令牌并充值"},
      {"Invalid size 1000x1000 at 400", "HTTP 400", std::nullopt, 400, "Invalid size 1000x1000", kSelectionSize},
      {"size pair with width", "HTTP 400", std::nullopt, 400, "width 1000 x 20 not allowed", kSelectionSize},
      {"laozhang token group", "HTTP 400", AiImageApiProvider::laozhang, 400, "token group mismatch", kLaozhangToken},
      {"laozhang 403 with detail", "HTTP 403", AiImageApiProvider::laozhang, 403, "no channel",
       kLaozhangToken + "\n详情：no channel"},
      {"403 moderation", "HTTP 403", std::nullopt, 403, "blocked by safety system",
       "内容审核未通过：图片或提示词可能触发了服务商安全策略，请修改提示词或缩小选区后重试\n详情：blocked by safety system"},
      {"403 permission", "HTTP 403", std::nullopt, 403, "permission denied",
       "API Key 权限不足：当前 Key 可能没有图像编辑接口权限，请在服务商控制台确认令牌类型与分组设置\n详情：permission denied"},
      {"403 plain message", "HTTP 403", std::nullopt, 403, "nope", "请求被拒绝：nope"},
      {"403 bare", "HTTP 403", std::nullopt, 403, std::nullopt,
       "请求被拒绝（403）：请检查 API Key 是否具有图像编辑权限；若图片含人物，也可能被内容审核拦截"},
      {"no image", "API 未返回图片数据", std::nullopt, std::nullopt, std::nullopt, "API 未返回图片数据"},
      {"short api message", "HTTP 400", std::nullopt, 400, "prompt too long", "API 返回错误\n详情：prompt too long"},
      {"short error text", "something odd", std::nullopt, std::nullopt, std::nullopt, "something odd"},
      {"stack trace, no status", "boom #0 main", std::nullopt, std::nullopt, std::nullopt,
       "AI 重绘失败，请检查 API 设置与网络后重试"},
      {"200-character message, 418", "HTTP 418", std::nullopt, 418, longMessage, "API 请求失败（418），请检查设置与网络后重试"},
  };
  for (const auto& c : cases) {
    // The row's name is printed on a mismatch, since the rows share one assertion.
    EXPECT_EQ(friendlyAiImageApiError(c.failure, c.provider, c.status, c.apiMessage), c.text) << c.name;
  }
}

TEST(AiImageErrorsTest, SizeCodesAndTheirTexts) {
  const struct {
    QString failure;
    // The code starts at OGP_AI_SIZE, so a leading "StateError: " is dropped, while trailing
    // details such as ":4.2" or ":12x900" are kept. The two rows with nullopt are plain sentences
    // without a code; they still count as size errors and get the matching text.
    std::optional<QString> code;
    QString text;
  } cases[] = {{"OGP_AI_SIZE:selection_aspect:4.2", "OGP_AI_SIZE:selection_aspect:4.2", kAspect},
               {"StateError: OGP_AI_SIZE:selection_too_small", "OGP_AI_SIZE:selection_too_small", "框选区域太小了，请扩大选区后再试。"},
               {"OGP_AI_SIZE:reference_too_small:12x900", "OGP_AI_SIZE:reference_too_small:12x900",
                "参考图太小或太细长（长短边比例不能超过 3:1），请换一张后再试。"},
               {"OGP_AI_SIZE:reference_invalid", "OGP_AI_SIZE:reference_invalid", "参考图尺寸不符合要求，请换一张后再试。"},
               {"OGP_AI_SIZE:other_code:7", "OGP_AI_SIZE:other_code:7", kSelectionSize},
               {"选区过于细长（约 5.5:1）", std::nullopt, kAspect},
               {"选区尺寸过小", std::nullopt, "框选区域太小了，请扩大选区后再试。"}};
  for (const auto& c : cases) {
    EXPECT_EQ(extractOgpAiSizeErrorCode(c.failure), c.code) << c.failure.toStdString();
    EXPECT_TRUE(isAiImageSizeConstraintError(c.failure)) << c.failure.toStdString();
    // No provider is given and the status and message are left at their defaults, so the failure
    // text alone must lead to the size text.
    EXPECT_EQ(friendlyAiImageApiError(c.failure, std::nullopt), c.text) << c.failure.toStdString();
  }
  // The counterpart to the rows: an ordinary HTTP failure must not be taken for a size problem.
  EXPECT_FALSE(isAiImageSizeConstraintError(QString("HTTP 500")));
}

}  // namespace
