// A second process for the persistence test: it starts as the app does (settings store, then the session
// token from a credential store kept in a file) and prints what Photog::getFromLocal finds, as one JSON
// line: {"signedIn": false} or {"signedIn": true, "id": ..., "mobileNum": ..., "sessionToken": ...}.
// Usage: account_reader_helper <app data folder> <documents folder> <credential file>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "entity/photog.h"
#include "fake_credential_store.h"
#include "run_until_done.h"
#include "utils/app_platform_paths.h"

namespace {

class GivenPlatformPaths final : public AppPlatformPaths {
 public:
  GivenPlatformPaths(QString applicationSupport, QString documents)
      : _applicationSupport(std::move(applicationSupport)), _documents(std::move(documents)) {}
  std::expected<QString, QString> documentsFolder() const override { return _documents; }
  std::expected<QString, QString> applicationSupportFolder() const override { return _applicationSupport; }

 private:
  QString _applicationSupport;
  QString _documents;
};

QJsonObject describeStoredAccount() {
  const std::optional<Photog> account = Photog::getFromLocal();
  if (!account) return QJsonObject{{"signedIn", false}};
  return QJsonObject{{"signedIn", true},
                     {"id", account->id},
                     {"mobileNum", account->mobileNum},
                     {"sessionToken", account->sessionToken.value_or(QString())}};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <app data folder> <documents folder> <credential file>\n", argv[0]);
    return 2;
  }
  GivenPlatformPaths paths(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  ScopedAppPlatformPaths install(paths);
  test_support::runUntilDone(initAppStorage());
  test_support::runUntilDone(initSessionTokenStorage(std::make_shared<FakeCredentialStore>(QString::fromLocal8Bit(argv[3]))));
  const QByteArray line = QJsonDocument(describeStoredAccount()).toJson(QJsonDocument::Compact);
  std::printf("%s\n", line.constData());
  return 0;
}
