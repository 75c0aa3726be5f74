// The system credential store without a reachable session bus: every call completes with a failure value
// (no hang, no exception), and no file appears in the user's folders.
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "run_until_done.h"
#include "utils/keychain_credential_store.h"

namespace {

using test_support::runUntilDone;

// Points the session bus and the user's folders into a sandbox for the life of the object.
class NoSessionBus {
 public:
  NoSessionBus() {
    for (const char* name : kVariables) _saved.append({name, qgetenv(name)});
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + _home.path().toUtf8() + "/no-bus");
    qputenv("HOME", _home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", _home.path().toUtf8() + "/config");
    qputenv("XDG_DATA_HOME", _home.path().toUtf8() + "/data");
  }
  ~NoSessionBus() {
    for (const auto& [name, value] : _saved) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }
  QStringList filesWritten() const {
    QStringList files;
    QDirIterator it(_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    return files;
  }

 private:
  static constexpr const char* kVariables[] = {"DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  QTemporaryDir _home;
  QList<std::pair<const char*, QByteArray>> _saved;
};

TEST(KeychainCredentialStore, WithoutSessionBusEveryCallFailsAsAValue) {
  NoSessionBus noBus;
  KeychainCredentialStore store(QStringLiteral("vexilo_ai_test"));

  const CredentialResult<void> written = runUntilDone(store.write(QStringLiteral("item"), QStringLiteral("secret-value")));
  ASSERT_FALSE(written.has_value());
  EXPECT_FALSE(written.error().message.isEmpty());
  EXPECT_NE(written.error().kind, CredentialStoreError::Kind::AccessDenied);

  const CredentialResult<std::optional<QString>> read = runUntilDone(store.read(QStringLiteral("item")));
  EXPECT_FALSE(read.has_value());
  EXPECT_FALSE(runUntilDone(store.remove(QStringLiteral("item"))).has_value());
  EXPECT_TRUE(noBus.filesWritten().isEmpty()) << noBus.filesWritten().join(u' ').toStdString();
}

}  // namespace
