/*
 * Answers file questions over D-Bus as its script says. publish() exports the object and claims
 * the name, both slots hand their call to _ask(), which records it and fails, answers or leaves it
 * open, and answerLast() signals the outcome on the newest question's request path.
 */
#include "file_chooser/fake_file_chooser_portal.h"

#include <QDBusMessage>

#include "utils/portal_file_chooser_wire.h"

namespace file_chooser_test {

FakeFileChooserPortal::FakeFileChooserPortal(QDBusConnection bus, uint version)
    : _bus(std::move(bus)), _version(version) {}

bool FakeFileChooserPortal::publish(bool withFileChooser) {
  // The object is exported before the name is claimed, so whoever sees the name finds the object
  // behind it.
  if (withFileChooser && !_bus.registerObject(QString::fromLatin1(portal_wire::kPath), this,
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
    return false;
  }
  return _bus.registerService(QString::fromLatin1(portal_wire::kService));
}

void FakeFileChooserPortal::leave() { _bus.unregisterService(QString::fromLatin1(portal_wire::kService)); }

void FakeFileChooserPortal::answerLast() {
  if (questions.empty()) return;
  QDBusMessage response = QDBusMessage::createSignal(
      questions.back().requestPath, QString::fromLatin1(portal_wire::kRequest), QStringLiteral("Response"));
  response << script.response << QVariantMap{{QStringLiteral("uris"), script.uris}};
  _bus.send(response);
}

QDBusObjectPath FakeFileChooserPortal::OpenFile(const QString& parentWindow, const QString& title,
                                                const QVariantMap& options) {
  return _ask(QStringLiteral("OpenFile"), parentWindow, title, options);
}

QDBusObjectPath FakeFileChooserPortal::SaveFile(const QString& parentWindow, const QString& title,
                                                const QVariantMap& options) {
  return _ask(QStringLiteral("SaveFile"), parentWindow, title, options);
}

QDBusObjectPath FakeFileChooserPortal::_ask(const QString& method, const QString& parentWindow, const QString& title,
                                            const QVariantMap& options) {
  // message() is the call being served, so this works only inside a slot reached over D-Bus.
  const QString path = portalRequestPath(message().service(), options.value(QStringLiteral("handle_token")).toString());
  // Recorded before the script is looked at, so a call that fails counts as a question too.
  questions.push_back({method, parentWindow, title, options, path});
  if (script.failCall) {
    // An error reply sent here replaces the normal one, so the empty path returned is not sent.
    sendErrorReply(QDBusError::Failed, QStringLiteral("no dialog can be shown"));
    return {};
  }
  // At once means before the method's reply: the caller must already be listening.
  if (script.answerAtOnce) answerLast();
  return QDBusObjectPath(path);
}

}  // namespace file_chooser_test
