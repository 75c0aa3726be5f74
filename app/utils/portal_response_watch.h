// Waits for the answer of one desktop-portal Request: its Response signal, or the portal leaving the bus
// (a portal that went away never answers). Listens before the question is put, so an answer that comes
// before the method's reply is not lost.
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"

class SharedCompletion;

class APP_EXPORT PortalResponseWatch : public QObject {
  Q_OBJECT

 public:
  struct Response {
    uint code = 0;     // portal_wire::Response
    QStringList uris;  // the chosen files, when chosen
  };

  explicit PortalResponseWatch(QDBusConnection bus, QObject* parent = nullptr);
  ~PortalResponseWatch() override;

  // Listens on `requestPath` from now on, and no longer on an earlier path; false when the bus refused.
  bool watch(const QString& requestPath);
  // The response; none when the portal left the bus first.
  QCoro::Task<std::optional<Response>> response();

 private Q_SLOTS:
  void _onResponse(uint code, const QVariantMap& results);

 private:
  bool _connect(const QString& path, bool on);

  QDBusConnection _bus;
  QString _path;
  QDBusServiceWatcher _portal;
  std::shared_ptr<SharedCompletion> _done;
  std::optional<Response> _response;
};
