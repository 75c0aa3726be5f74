/*
 * Waits for one portal Request through two signals that feed the same completion. Response stores
 * its result in _response before completing, while the portal's departure completes without
 * storing one. response() then returns what is stored, so an empty optional means that the portal
 * left first.
 */
#include "utils/portal_response_watch.h"

#include "utils/portal_file_chooser_wire.h"
#include "utils/shared_completion.h"

PortalResponseWatch::PortalResponseWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      _bus(std::move(bus)),
      _portal(QString::fromLatin1(portal_wire::kService), _bus, QDBusServiceWatcher::WatchForUnregistration),
      _done(std::make_shared<SharedCompletion>()) {
  // Resumed from the event loop: the waiter destroys this watch, which must not happen inside its signals.
  connect(&_portal, &QDBusServiceWatcher::serviceUnregistered, this,
          [this] { SharedCompletion::completeLater(_done); });
}

PortalResponseWatch::~PortalResponseWatch() {
  if (!_path.isEmpty()) _connect(_path, false);
}

bool PortalResponseWatch::watch(const QString& requestPath) {
  if (requestPath == _path) return true;
  if (!_path.isEmpty()) _connect(_path, false);
  _path = requestPath;
  return _connect(_path, true);
}

// Disconnecting takes effect only with the same service, path, interface, signal and slot as
// connecting, so both go through this one function.
bool PortalResponseWatch::_connect(const QString& path, bool on) {
  const QString service = QString::fromLatin1(portal_wire::kService);
  const QString interface = QString::fromLatin1(portal_wire::kRequest);
  const QString signal = QStringLiteral("Response");
  const char* slot = SLOT(_onResponse(uint, QVariantMap));
  return on ? _bus.connect(service, path, interface, signal, this, slot)
            : _bus.disconnect(service, path, interface, signal, this, slot);
}

void PortalResponseWatch::_onResponse(uint code, const QVariantMap& results) {
  // The first response wins. Completion is deferred, so _done alone would not stop a second signal
  // arriving before the event loop runs; _response does.
  if (_response || _done->isDone()) return;
  _response = Response{.code = code, .uris = results.value(QStringLiteral("uris")).toStringList()};
  SharedCompletion::completeLater(_done);
}

QCoro::Task<std::optional<PortalResponseWatch::Response>> PortalResponseWatch::response() {
  auto waiting = SharedCompletion::wait(_done);
  co_await waiting;
  std::optional<Response> answer = _response;  // a copy: co_return would move the member
  co_return answer;
}
