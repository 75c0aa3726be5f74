#include "service/api/cloud_failure_messages.h"

#include <array>
#include <initializer_list>

namespace {

struct TextRow {
  CloudConnectionFailureKind kind;
  std::initializer_list<const char*> words;  // lower case
};

// Earlier rows win: a description naming both a proxy and a reset connection is a reset.
const std::array<TextRow, 8> kTextRows{{
    {CloudConnectionFailureKind::Timeout, {"timeout"}},
    {CloudConnectionFailureKind::SecureConnection, {"handshake", "tls", "certificate", "cert_"}},
    {CloudConnectionFailureKind::HostNotFound, {"failed host lookup", "no address associated with hostname", "errno = 8"}},
    {CloudConnectionFailureKind::ConnectionRefused, {"connection refused"}},
    {CloudConnectionFailureKind::NetworkUnreachable, {"network is unreachable", "os error: 10051"}},
    {CloudConnectionFailureKind::ConnectionReset, {"connection reset", "broken pipe", "os error: 10054"}},
    {CloudConnectionFailureKind::Proxy, {"proxy"}},
    {CloudConnectionFailureKind::Blocked, {"socketexception", "software caused connection abort", "os error: 10053"}},
}};

}  // namespace

bool isCloudConnectionFailure(const CloudHttpAnswer& answer) {
  return !answer.status || *answer.status == 408 || *answer.status == 504 || *answer.status == 599;
}

QString cloudHttpFailureMessage(int status) {
  if (status == 503) return QStringLiteral("服务正在维护\n请稍后再试");
  if (status == 502) return QStringLiteral("服务暂时异常\n请稍后再试");
  if (status >= 500) return QStringLiteral("服务器繁忙\n请稍后再试");
  if (status < 400) return QStringLiteral("操作失败\n请稍后重试");
  return QStringLiteral("请求未成功\n请重试，若仍失败请联系客服");
}

QString cloudConnectionFailureMessage(CloudConnectionFailureKind kind) {
  switch (kind) {
    case CloudConnectionFailureKind::Timeout:
      return QStringLiteral("连接服务器超时\n请检查网络是否稳定，或切换网络后重试");
    case CloudConnectionFailureKind::SecureConnection:
      return QStringLiteral(
          "无法与服务器建立安全连接\n请检查电脑日期时间是否正确，关闭 VPN/系统代理，并在杀毒软件中允许本软件联网");
    case CloudConnectionFailureKind::HostNotFound: return QStringLiteral("找不到服务器\n请确认电脑已联网，并能正常打开网页");
    case CloudConnectionFailureKind::ConnectionRefused: return QStringLiteral("服务器暂时无响应\n请稍后再试");
    case CloudConnectionFailureKind::NetworkUnreachable:
      return QStringLiteral("当前无法访问互联网\n请检查网线或 Wi-Fi 是否已连接");
    case CloudConnectionFailureKind::ConnectionReset: return QStringLiteral("网络连接意外中断\n请重新操作一次");
    case CloudConnectionFailureKind::Proxy:
      return QStringLiteral(
          "代理连接失败\n若未使用代理，请在「设置 → 网络和 Internet → 代理」中关闭；若使用代理，请确认代理软件允许本软件联网");
    case CloudConnectionFailureKind::Blocked:
      return QStringLiteral("无法连接服务器\n请将本软件加入防火墙或杀毒软件的联网白名单");
    case CloudConnectionFailureKind::Other: break;
  }
  return QStringLiteral("无法连接服务器\n请检查网络是否正常，并确认防火墙、代理未拦截本软件");
}

CloudConnectionFailureKind cloudConnectionFailureKindFromText(const QString& description) {
  const QString lower = description.toLower();
  for (const TextRow& row : kTextRows) {
    for (const char* word : row.words) {
      if (lower.contains(QLatin1String(word))) return row.kind;
    }
  }
  return CloudConnectionFailureKind::Other;
}

std::optional<CloudConnectionFailureKind> cloudConnectionFailureKindFromNetworkError(QNetworkReply::NetworkError error) {
  using Error = QNetworkReply::NetworkError;
  switch (error) {
    case Error::TimeoutError:
    case Error::ProxyTimeoutError: return CloudConnectionFailureKind::Timeout;
    case Error::SslHandshakeFailedError: return CloudConnectionFailureKind::SecureConnection;
    case Error::HostNotFoundError: return CloudConnectionFailureKind::HostNotFound;
    case Error::ConnectionRefusedError: return CloudConnectionFailureKind::ConnectionRefused;
    case Error::NetworkSessionFailedError:
    case Error::TemporaryNetworkFailureError:
    case Error::BackgroundRequestNotAllowedError: return CloudConnectionFailureKind::NetworkUnreachable;
    case Error::RemoteHostClosedError: return CloudConnectionFailureKind::ConnectionReset;
    case Error::ProxyConnectionRefusedError:
    case Error::ProxyConnectionClosedError:
    case Error::ProxyNotFoundError:
    case Error::ProxyAuthenticationRequiredError:
    case Error::UnknownProxyError: return CloudConnectionFailureKind::Proxy;
    default: break;
  }
  // Socket-level errors Qt reports as unknown (an unreachable network, an aborted connection) carry the
  // system's description; it decides.
  return std::nullopt;
}

QString cloudConnectionFailureMessage(const CloudHttpAnswer& answer) {
  if (answer.status && (*answer.status == 408 || *answer.status == 504 || *answer.status == 599)) {
    return cloudConnectionFailureMessage(CloudConnectionFailureKind::Timeout);
  }
  return cloudConnectionFailureMessage(answer.failureKind.value_or(cloudConnectionFailureKindFromText(answer.statusText)));
}
