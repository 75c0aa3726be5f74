/*
 * Puts file questions to the desktop portal and turns the replies into local paths or an error
 * text. offers() probes the interface version and keeps it in _version; ask() listens on the
 * predicted Request path, sends the call, then waits for the Response. A failed call or a portal
 * that leaves the bus sets _version to 0, so later offers() calls answer false without another
 * probe.
 */
#include "utils/portal_file_chooser.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QRandomGenerator>
#include <qcoro/qcorodbuspendingcall.h>

#include "utils/portal_file_chooser_wire.h"
#include "utils/portal_response_watch.h"

namespace {

// Gives 0 for a missing connection, an error reply or timeout, and an empty reply; a variant that
// holds no number also ends as 0 through toUInt().
QCoro::Task<uint> portalFileChooserVersion(QDBusConnection bus) {
  if (!bus.isConnected()) co_return 0U;
  QDBusMessage get = QDBusMessage::createMethodCall(
      QString::fromLatin1(portal_wire::kService), QString::fromLatin1(portal_wire::kPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QString::fromLatin1(portal_wire::kFileChooser) << QStringLiteral("version");
  const QDBusMessage reply = co_await bus.asyncCall(get, PortalFileChooser::kProbeTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return 0U;
  co_return reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
}

// A token no other question of this process uses, so that no two Requests share a path.
QString portalHandleToken() {
  // Sixteen hex digits, padded with zeros, keep the token to characters that a D-Bus object path
  // allows.
  return QStringLiteral("vexilo_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
}

// A folder question also goes out as OpenFile; only the "directory" option sets it apart. Parent
// window, title and options must stay in this order, which is the method's signature.
QDBusMessage portalQuestion(const FileChooserRequest& request, const QString& parentWindow, const QString& token) {
  const bool save = request.kind == FileChooserRequest::Kind::SaveFile;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(portal_wire::kService), QString::fromLatin1(portal_wire::kPath),
      QString::fromLatin1(portal_wire::kFileChooser), save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
  call << parentWindow << fileChooserTitle(request.kind) << portalOptions(request, token);
  return call;
}

// A code other than Chosen yields an empty list, not an error, so _version is kept and the portal
// stays on offer.
PortalFileChooser::Answer portalAnswer(const PortalResponseWatch::Response& response) {
  if (response.code == static_cast<uint>(portal_wire::Response::Chosen)) return localPathsFromPortalUris(response.uris);
  // Cancelled, or the dialog ended some other way (the portal's own failure): nothing chosen.
  return QStringList();
}

}  // namespace

// Qt D-Bus can marshal the filter list only once its types are registered, so this comes before
// any question.
PortalFileChooser::PortalFileChooser(std::function<QDBusConnection()> bus) : _connect(std::move(bus)) {
  registerPortalWireTypes();
}

QDBusConnection& PortalFileChooser::_connection() {
  if (!_bus) _bus = _connect();
  return *_bus;
}

QCoro::Task<bool> PortalFileChooser::offers(FileChooserRequest::Kind kind) {
  if (!_version) {
    auto probing = portalFileChooserVersion(_connection());
    const uint version = co_await probing;
    if (!_version) _version = version;  // a failure meanwhile stays
  }
  // Version 2 can ask for files (2 >= 1) but not for folders (2 < 3); a stored 0 fails both.
  const uint needed = kind == FileChooserRequest::Kind::Folder ? portal_wire::kFolderVersion : 1;
  co_return *_version >= needed;
}

QCoro::Task<PortalFileChooser::Answer> PortalFileChooser::ask(FileChooserRequest request, QString parentWindow) {
  QDBusConnection bus = _connection();
  const QString token = portalHandleToken();
  const QString expectedPath = portalRequestPath(bus.baseService(), token);
  PortalResponseWatch watch(bus);
  if (!watch.watch(expectedPath)) {
    co_return std::unexpected(QStringLiteral("无法监听文件选择器的应答: ") + expectedPath);
  }

  // The reply carries the Request's path, not the user's choice, so the call's timeout does not
  // limit how long the dialog may stay open.
  const QDBusMessage reply = co_await bus.asyncCall(portalQuestion(request, parentWindow, token));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    _version = 0;
    co_return std::unexpected(QStringLiteral("文件选择器调用失败: ") + reply.errorName() + u' ' +
                              reply.errorMessage());
  }
  // A portal older than handle tokens answers on a path of its own.
  const QString handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
  // A handle equal to the expected path changes nothing in watch(), and an empty one leaves the
  // listener where it is.
  if (!handle.isEmpty() && !watch.watch(handle)) {
    co_return std::unexpected(QStringLiteral("无法监听文件选择器的应答: ") + handle);
  }
  auto answering = watch.response();
  const std::optional<PortalResponseWatch::Response> response = co_await answering;
  if (!response) {
    _version = 0;
    co_return std::unexpected(QStringLiteral("文件选择器已退出"));
  }
  co_return portalAnswer(*response);
}
