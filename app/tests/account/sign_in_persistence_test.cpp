// Signing in through the controller against the local cloud stand-in over real HTTP: the account is stored
// without its token in the settings file, the token works for the next request, and a second process that
// starts as the app does finds the account with its token.
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "entity/photog.h"
#include "python_stand_in.h"
#include "run_until_done.h"
#include "service/api/account_cloud_session.h"
#include "service/api/base_service.h"
#include "service/api/qt_cloud_http_transport.h"
#include "sign_in_form.h"
#include "utils/app_key_value_store.h"
#include "vexilo_test_paths.h"

namespace account_test {
namespace {

using test_support::runUntilDone;

constexpr int kProcessWaitMs = 60'000;  // a safety bound, not a pause

QJsonObject readInSecondProcess(const QStringList& arguments) {
  QProcess helper;
  helper.start(QString::fromStdString(vexilo::test_path("VEXILO_ACCOUNT_READER_HELPER")), arguments);
  if (!helper.waitForFinished(kProcessWaitMs) || helper.exitCode() != 0) {
    ADD_FAILURE() << "helper failed: " << helper.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(helper.readAllStandardOutput().trimmed()).object();
}

class SignInPersistenceTest : public AccountTest {
 protected:
  QString credentialFile() const { return sandboxPath() + QStringLiteral("/credentials.json"); }
};

TEST_F(SignInPersistenceTest, SignedInAccountSurvivesIntoASecondProcess) {
  PythonStandIn standIn(QString::fromStdString(vexilo::test_path("VEXILO_CLOUD_STAND_IN")), {});
  auto credentials = std::make_shared<FakeCredentialStore>(credentialFile());
  openStorage(credentials);

  const std::shared_ptr<AppClock> clock = systemAppClock();
  auto session = std::make_shared<AccountCloudSession>();
  const CloudServiceContext cloud{standIn.origin(), std::make_shared<QtCloudHttpTransport>(clock), clock, session};
  FilledSignInForm form(cloud);
  LoginController& controller = form.controller;
  const SignInViewRecorder& view = form.view;
  ASSERT_TRUE(runUntilDone(controller.login())) << (view.bars.isEmpty() ? std::string() : view.bars[0].content.toStdString());

  const std::optional<Photog> account = Photog::getFromLocal();
  ASSERT_TRUE(account);
  ASSERT_TRUE(account->sessionToken);
  const QString token = *account->sessionToken;
  EXPECT_EQ(credentials->items().value(QLatin1String(kSessionTokenCredentialKey)), token);
  const QByteArray settingsFile = settingsFileBytes();
  EXPECT_TRUE(settingsFile.contains("13800000001"));
  EXPECT_FALSE(settingsFile.contains(token.toUtf8()));

  // The service knows the session the next request carries.
  BaseService service(cloud);
  const QJsonObject info = runUntilDone(service.getData(QStringLiteral("/photog/info")));
  EXPECT_EQ(info.value("code").toString(), QStringLiteral("0000"));
  EXPECT_EQ(info.value("data").toObject().value("id").toInteger(), account->id);

  const QJsonObject seen = readInSecondProcess({appSupportDir(), documentsDir(), credentialFile()});
  EXPECT_EQ(seen.value("signedIn"), QJsonValue(true));
  EXPECT_EQ(seen.value("id").toInteger(), account->id);
  EXPECT_EQ(seen.value("mobileNum").toString(), QStringLiteral("13800000001"));
  EXPECT_EQ(seen.value("sessionToken").toString(), token);

  // Signed out here, signed out there.
  runUntilDone(Photog::removeFromLocal());
  runUntilDone(appStorage().flush());
  EXPECT_EQ(readInSecondProcess({appSupportDir(), documentsDir(), credentialFile()}).value("signedIn"), QJsonValue(false));
}

}  // namespace
}  // namespace account_test
