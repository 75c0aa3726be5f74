// A secret service on a test's private bus that lets the app look items up (there are none) but refuses
// to store one: it has no collection and creates none, as a keyring without its login collection that cannot
// ask the user answers.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <memory>

namespace account_test {

class RefusingSecretService final : public QDBusVirtualObject {
 public:
  // Owns the service's name on the connection; registered() says whether that worked.
  explicit RefusingSecretService(QDBusConnection connection);
  ~RefusingSecretService() override;
  RefusingSecretService(const RefusingSecretService&) = delete;
  RefusingSecretService& operator=(const RefusingSecretService&) = delete;

  bool registered() const { return _registered; }
  // The calls that asked to store an item.
  int refusedWrites() const { return _refusedWrites; }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QDBusConnection _connection;
  bool _registered = false;
  int _refusedWrites = 0;
};

}  // namespace account_test
