// The texts of the client's local failures, row by row.
#include <gtest/gtest.h>

#include "service/api/cloud_failure_messages.h"

namespace {

// These are full copies of the texts, not references to the client's constants, so a change of
// wording has to be repeated here and in base_service_test.cpp. The part before the line break
// names the problem, the part after it says what to do.
const QString kTimeout = QStringLiteral("连接服务器超时\n请检查网络是否稳定，或切换网络后重试");
const QString kSecure =
    QStringLiteral("无法与服务器建立安全连接\n请检查电脑日期时间是否正确，关闭 VPN/系统代理，并在杀毒软件中允许本软件联网");
const QString kHostNotFound = QStringLiteral("找不到服务器\n请确认电脑已联网，并能正常打开网页");
const QString kRefused = QStringLiteral("服务器暂时无响应\n请稍后再试");
const QString kUnreachable = QStringLiteral("当前无法访问互联网\n请检查网线或 Wi-Fi 是否已连接");
const QString kReset = QStringLiteral("网络连接意外中断\n请重新操作一次");
const QString kProxy = QStringLiteral(
    "代理连接失败\n若未使用代理，请在「设置 → 网络和 Internet → 代理」中关闭；若使用代理，请确认代理软件允许本软件联网");
const QString kBlocked = QStringLiteral("无法连接服务器\n请将本软件加入防火墙或杀毒软件的联网白名单");
const QString kOther = QStringLiteral("无法连接服务器\n请检查网络是否正常，并确认防火墙、代理未拦截本软件");

// Leaves the failure kind empty, so that only the description can decide the message.
CloudHttpAnswer noStatus(const QString& text) { return {std::nullopt, text, std::nullopt, {}}; }
CloudHttpAnswer withStatus(int status) { return {status, QString(), std::nullopt, {}}; }

// 503 and 502 have rows of their own ahead of the general one for 5xx, which takes 500, 501 and
// 505. The pairs 399/400 and 499/500 pin the borders between the ranges.
TEST(CloudFailureMessages, HttpStatusesGetTheFirstMatchingRow) {
  const struct {
    int status;
    QString message;
  } cases[] = {
      {503, QStringLiteral("服务正在维护\n请稍后再试")},   {502, QStringLiteral("服务暂时异常\n请稍后再试")},
      {500, QStringLiteral("服务器繁忙\n请稍后再试")},     {501, QStringLiteral("服务器繁忙\n请稍后再试")},
      {505, QStringLiteral("服务器繁忙\n请稍后再试")},     {101, QStringLiteral("操作失败\n请稍后重试")},
      {201, QStringLiteral("操作失败\n请稍后重试")},       {304, QStringLiteral("操作失败\n请稍后重试")},
      {399, QStringLiteral("操作失败\n请稍后重试")},       {400, QStringLiteral("请求未成功\n请重试，若仍失败请联系客服")},
      {404, QStringLiteral("请求未成功\n请重试，若仍失败请联系客服")},
      {499, QStringLiteral("请求未成功\n请重试，若仍失败请联系客服")},
  };
  for (const auto& c : cases) {
    // None of these counts as a connection failure, which is what makes BaseService give up on
    // them without a retry.
    EXPECT_FALSE(isCloudConnectionFailure(withStatus(c.status))) << c.status;
    EXPECT_EQ(cloudHttpFailureMessage(c.status), c.message) << c.status;
  }
}

// 408, 504 and 599 do carry a status but are treated like a lost connection, so BaseService
// repeats the request for them.
TEST(CloudFailureMessages, ConnectionFailuresAreNoStatusOrTheThreeTimeOutStatuses) {
  for (int status : {408, 504, 599}) {
    EXPECT_TRUE(isCloudConnectionFailure(withStatus(status))) << status;
    // The status decides before any description.
    CloudHttpAnswer answer = withStatus(status);
    // Without a status this text would give the "refused" message.
    answer.statusText = QStringLiteral("Connection refused");
    EXPECT_EQ(cloudConnectionFailureMessage(answer), kTimeout) << status;
  }
  // A missing status is enough, even with no description at all.
  EXPECT_TRUE(isCloudConnectionFailure(noStatus(QString())));
  EXPECT_FALSE(isCloudConnectionFailure(withStatus(200)));
}

// The order of the rows matters where a text fits several. "Proxy failure: connection reset" gets
// the reset message and "proxy timeout" the time-out one, so both rows come before the proxy row.
// Likewise "SocketException: errno = 8" is taken as an unknown host before the general
// SocketException row can claim it. A text that fits no row, or an empty one, gets the general
// message.
TEST(CloudFailureMessages, DescriptionsMatchTheirRowInAnyLetterCaseAndEarlierRowsWin) {
  const struct {
    const char* description;
    QString message;
  } cases[] = {
      {"Connection TIMEOUT after 60s", kTimeout},
      {"HandShake failed", kSecure},
      {"TLS alert", kSecure},
      {"bad Certificate", kSecure},
      {"CERT_HAS_EXPIRED", kSecure},
      {"Failed host lookup: 'api'", kHostNotFound},
      {"No address associated with hostname", kHostNotFound},
      {"SocketException: errno = 8", kHostNotFound},
      {"Connection Refused", kRefused},
      {"CONNECTION REFUSED by peer", kRefused},
      {"Network is unreachable", kUnreachable},
      {"OS Error: 10051", kUnreachable},
      {"Connection reset by peer", kReset},
      {"Broken pipe", kReset},
      {"os error: 10054", kReset},
      {"proxy said no", kProxy},
      {"Proxy failure: connection reset", kReset},
      {"proxy timeout", kTimeout},
      {"SocketException: something", kBlocked},
      {"Software caused connection abort", kBlocked},
      {"os error: 10053", kBlocked},
      {"", kOther},
      {"something else entirely", kOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cloudConnectionFailureMessage(noStatus(QString::fromUtf8(c.description))), c.message) << c.description;
  }
}

// The description mentions both a proxy and a refused connection, so matching by text would have
// two candidates. A failure kind that is set settles the choice.
TEST(CloudFailureMessages, ThePlatformsClassificationWinsOverTheDescription) {
  CloudHttpAnswer answer = noStatus(QStringLiteral("proxy connection refused"));
  answer.failureKind = CloudConnectionFailureKind::Proxy;
  EXPECT_EQ(cloudConnectionFailureMessage(answer), kProxy);
}

// A proxy that times out counts as a time-out and not as a proxy failure, in line with the "proxy
// timeout" description above. Errors without a row give nullopt, and an answer with no kind is
// then judged by its description.
TEST(CloudFailureMessages, QtNetworkErrorsMapOntoTheRows) {
  using Error = QNetworkReply::NetworkError;
  const struct {
    Error error;
    std::optional<CloudConnectionFailureKind> kind;
  } cases[] = {
      {Error::TimeoutError, CloudConnectionFailureKind::Timeout},
      {Error::ProxyTimeoutError, CloudConnectionFailureKind::Timeout},
      {Error::SslHandshakeFailedError, CloudConnectionFailureKind::SecureConnection},
      {Error::HostNotFoundError, CloudConnectionFailureKind::HostNotFound},
      {Error::ConnectionRefusedError, CloudConnectionFailureKind::ConnectionRefused},
      {Error::TemporaryNetworkFailureError, CloudConnectionFailureKind::NetworkUnreachable},
      {Error::NetworkSessionFailedError, CloudConnectionFailureKind::NetworkUnreachable},
      {Error::RemoteHostClosedError, CloudConnectionFailureKind::ConnectionReset},
      {Error::ProxyConnectionRefusedError, CloudConnectionFailureKind::Proxy},
      {Error::ProxyNotFoundError, CloudConnectionFailureKind::Proxy},
      {Error::ProxyAuthenticationRequiredError, CloudConnectionFailureKind::Proxy},
      {Error::UnknownNetworkError, std::nullopt},
      {Error::OperationCanceledError, std::nullopt},
  };
  for (const auto& c : cases) {
    // The error is printed as its number, which identifies the failing row.
    EXPECT_EQ(cloudConnectionFailureKindFromNetworkError(c.error), c.kind) << static_cast<int>(c.error);
  }
}

}  // namespace
