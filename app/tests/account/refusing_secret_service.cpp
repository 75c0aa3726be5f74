/*
 * Answers the Secret Service calls that reach one D-Bus connection, so that a lookup succeeds with
 * no result and a store fails. The constructor claims the object tree and then the service name.
 * From then on a call to the tree arrives in handleMessage, which counts the CreateItem calls and
 * sends the reply that answer builds from the member name. The destructor gives up the name first
 * and the tree after it.
 */
#include "refusing_secret_service.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace account_test {

namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");

QDBusMessage answer(const QDBusMessage& call) {
  const QString member = call.member();
  if (member == QLatin1String("GetAll")) return call.createReply(QVariant::fromValue(QVariantMap()));
  if (member == QLatin1String("OpenSession")) {
    // Only the unencrypted transfer: the client falls back to it when its other algorithm is refused.
    if (call.arguments().value(0).toString() != QLatin1String("plain"))
      return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"), QStringLiteral("plain only"));
    return call.createReply(QVariantList{QVariant::fromValue(QDBusVariant(QString())),
                                         QVariant::fromValue(QDBusObjectPath(kServicePath + QStringLiteral("/session/1")))});
  }
  if (member == QLatin1String("SearchItems")) {
    // The reply carries two lists, the unlocked items and the locked ones. Both are empty, so the
    // client sees a search that worked and found nothing.
    const QVariant none = QVariant::fromValue(QList<QDBusObjectPath>());
    return call.createReply(QVariantList{none, none});
  }
  // Storing an item (through the default alias) and creating the collection it would go in.
  return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                               QStringLiteral("Object does not exist at path “%1”").arg(call.path()));
}

}  // namespace

RefusingSecretService::RefusingSecretService(QDBusConnection connection) : _connection(std::move(connection)) {
  // The tree comes before the name, so a client that sees the name appear finds the objects in
  // place. If the tree is refused, && leaves the name unclaimed and registered() false. SubPath
  // brings calls to paths below the service path here too, such as the session handed out by
  // OpenSession.
  _registered = _connection.registerVirtualObject(kServicePath, this, QDBusConnection::SubPath) &&
                _connection.registerService(kServiceName);
}

RefusingSecretService::~RefusingSecretService() {
  _connection.unregisterService(kServiceName);
  _connection.unregisterObject(kServicePath, QDBusConnection::UnregisterTree);
}

QString RefusingSecretService::introspect(const QString&) const { return {}; }

bool RefusingSecretService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Counted before the reply goes out, so whoever has received the refusal also finds it in
  // refusedWrites().
  if (message.member() == QLatin1String("CreateItem")) ++_refusedWrites;
  return connection.send(answer(message));
}

}  // namespace account_test
