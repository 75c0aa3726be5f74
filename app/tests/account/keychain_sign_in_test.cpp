// Signing in while the desktop session's secret service refuses to store the token, through the real
// credential store: a stand-in service on a private bus answers look-ups (nothing stored) and refuses every
// write, as a keyring without its login collection does. The sign-in still completes and leaves for the home
// frame with the token kept for this run, the sign-in page gets its notice once, and the test process ends
// without a leak (it runs under the suite's LeakSanitizer).
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "entity/photog.h"
#include "file_chooser/private_session_bus.h"
#include "refusing_secret_service.h"
#include "run_until_done.h"
#include "scripted_cloud_transport.h"
#include "sign_in_cloud_paths.h"
#include "sign_in_form.h"
#include "support/manual_clock.h"
#include "utils/keychain_credential_store.h"

namespace account_test {
namespace {

using test_support::runUntilDone;

// The session bus of this process for the life of the object. The secret service client connects once per
// process, on first use, so the bus is set before any credential call.
class SessionBusAddress {
 public:
  explicit SessionBusAddress(const QString& address) : _saved(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  }
  ~SessionBusAddress() {
    if (_saved.isNull()) {
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      qputenv("DBUS_SESSION_BUS_ADDRESS", _saved);
    }
  }
  SessionBusAddress(const SessionBusAddress&) = delete;
  SessionBusAddress& operator=(const SessionBusAddress&) = delete;

 private:
  QByteArray _saved;
};

class RefusingKeyringSignInTest : public AccountTest {
 protected:
  file_chooser_test::PrivateSessionBus _bus;
  SessionBusAddress _address{_bus.address()};
  RefusingSecretService _service{_bus.connect(QStringLiteral("secret-service"))};
};

TEST_F(RefusingKeyringSignInTest, RefusedTokenWriteStillSignsInAndKeepsTheTokenForThisRun) {
  ASSERT_FALSE(_bus.address().isEmpty()) << "no dbus-daemon";
  ASSERT_TRUE(_service.registered());
  runUntilDone(initAppStorage());
  runUntilDone(initSessionTokenStorage(std::make_shared<KeychainCredentialStore>(QStringLiteral("vexilo_ai_test"))));
  // The look-up at start-up works: nothing is stored yet, and nothing is said.
  EXPECT_FALSE(sessionTokenStorage().memoryOnly());
  EXPECT_FALSE(sessionTokenStorage().token());

  auto transport = std::make_shared<ScriptedCloudTransport>();
  transport->answerSuccess(kLoginByCode, sampleAccountJson());
  const CloudServiceContext cloud{QStringLiteral("https://api.test"), transport, std::make_shared<ManualClock>(),
                                  std::make_shared<AnonymousCloudSession>()};
  FilledSignInForm form(cloud);
  LoginController& controller = form.controller;
  const SignInViewRecorder& view = form.view;
  const RecordingTelemetry& telemetry = form.telemetry;

  EXPECT_TRUE(runUntilDone(controller.login()));
  EXPECT_EQ(_service.refusedWrites(), 1);
  EXPECT_TRUE(controller.loggingIn());  // the page leaves for the home frame
  EXPECT_TRUE(view.bars.isEmpty()) << view.bars.value(0).content.toStdString();
  ASSERT_EQ(telemetry.events.size(), 2);
  EXPECT_EQ(telemetry.events[1].eventName, QStringLiteral("auth_login_finish"));
  EXPECT_EQ(telemetry.events[1].fields.result, 1);

  const std::optional<Photog> account = Photog::getFromLocal();
  ASSERT_TRUE(account);
  EXPECT_EQ(account->id, 5001);
  EXPECT_EQ(account->sessionToken, QStringLiteral("token-5001-secret"));
  EXPECT_FALSE(settingsFileBytes().contains("token-5001-secret"));

  // The token lasts for this run only, and the sign-in page says so once.
  EXPECT_TRUE(sessionTokenStorage().memoryOnly());
  EXPECT_EQ(sessionTokenStorage().takeMemoryOnlyNotice(), QString::fromUtf8(kSessionTokenMemoryOnlyNotice));
  EXPECT_FALSE(sessionTokenStorage().takeMemoryOnlyNotice());
}

}  // namespace
}  // namespace account_test
