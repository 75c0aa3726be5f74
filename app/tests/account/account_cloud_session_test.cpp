// The stored account as the cloud client's session: identity headers read afresh for every request, and
// the sign-out and no-permission tip that the service's codes "0001" and "9992" start.
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "controller/login_controller.h"
#include "entity/photog.h"
#include "run_until_done.h"
#include "scripted_cloud_transport.h"
#include "service/api/account_cloud_session.h"
#include "service/api/login_service.h"
#include "service/tracking/tracking_cloud_service.h"
#include "sign_in_cloud_paths.h"
#include "sign_in_doubles.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"

namespace account_test {
namespace {

using test_support::runUntilDone;

// Gives the session tests a context whose transport, clock and session they hold themselves, so a
// test scripts the answers, moves time by hand and counts sign-outs. The constructor opens the
// storage first, because reading the account before start-up throws.
class AccountCloudSessionTest : public AccountTest {
 protected:
  AccountCloudSessionTest() {
    openStorage();
    _context = CloudServiceContext{QStringLiteral("https://api.test"), _transport, _clock, _session};
    // What the home frame's sign-out does to the account.
    _session->setSignOutHandler([this] {
      ++_signOuts;
      // QCoro starts a task at once and lets it run on after its Task object is gone, so the
      // handler can drop the result instead of waiting for it.
      [[maybe_unused]] QCoro::Task<> removal = Photog::removeFromLocal();
    });
  }

  // Needs at least one request already sent, since last() on an empty list is undefined.
  QByteArray lastHeader(const QByteArray& name) const {
    return ScriptedCloudTransport::header(_transport->requests.last(), name);
  }

  std::shared_ptr<ScriptedCloudTransport> _transport = std::make_shared<ScriptedCloudTransport>();
  std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
  std::shared_ptr<AccountCloudSession> _session = std::make_shared<AccountCloudSession>();
  CloudServiceContext _context;
  int _signOuts = 0;
};

TEST_F(AccountCloudSessionTest, IdentityHeadersFollowTheStoredAccount) {
  // One service instance serves all three steps, so headers that change between requests must come
  // from the stored account at sending time and not from a copy taken at construction.
  LoginService service(_context);
  runUntilDone(service.getMobileNumPrefixList());
  EXPECT_EQ(lastHeader("gid"), QByteArray());
  EXPECT_EQ(lastHeader("sid"), QByteArray());
  EXPECT_EQ(lastHeader("sessiontoken"), QByteArray());

  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  runUntilDone(service.getMobileNumPrefixList());
  EXPECT_EQ(lastHeader("gid"), QByteArray("5001"));
  EXPECT_EQ(lastHeader("sid"), QByteArray("12"));
  EXPECT_EQ(lastHeader("sessiontoken"), QByteArray("token-5001-secret"));

  // The sample's staff carries gid 5001 too. With the staff gone, gid stays 5001 and sid turns
  // empty, which shows that gid comes from the account's id and sid from the staff's.
  Photog withoutStaff = Photog::fromJson(sampleAccountJson());
  withoutStaff.staff.reset();
  runUntilDone(Photog::saveToLocal(withoutStaff));
  runUntilDone(service.getMobileNumPrefixList());
  EXPECT_EQ(lastHeader("gid"), QByteArray("5001"));
  EXPECT_EQ(lastHeader("sid"), QByteArray());
}

// One answer code on one kind of request: `get` picks the endpoint, `signOuts` and `tip` are the
// expected effects.
struct SignInCodeCase {
  const char* name;
  bool get;
  const char* code;
  int signOuts;
  bool tip;
};

TEST_F(AccountCloudSessionTest, SignInCodesSignOutAndWarnAsTheClientSays) {
  SignInViewRecorder view;
  ScriptedAccountChooser chooser;
  RecordingTelemetry telemetry;
  LoginController signInPage(_context, view, chooser, telemetry);
  _session->setSignInController(&signInPage);

  // Code 0001 signs out on both kinds of request, without a tip. Code 9992 signs out and warns on
  // a GET but does nothing on a POST, and 2001 has no effect.
  const std::vector<SignInCodeCase> cases = {
      {"0001 on a GET", true, "0001", 1, false},
      {"0001 on a POST", false, "0001", 1, false},
      {"9992 on a GET", true, "9992", 1, true},
      {"9992 on a POST", false, "9992", 0, false},
      {"another failure", true, "2001", 0, false},
  };
  for (const SignInCodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A row may have signed out and removed the account, so each one starts with a zero count, no
    // bars and a newly saved account.
    _signOuts = 0;
    view.bars.clear();
    runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
    const QString path = c.get ? kPrefixList : kCodeGet;
    _transport->answerFailure(path, QLatin1String(c.code), QStringLiteral("失败"));
    LoginService service(_context);
    if (c.get) {
      runUntilDone(service.getMobileNumPrefixList());
    } else {
      runUntilDone(service.getCode("13800000000", "86"));
    }
    EXPECT_EQ(_signOuts, c.signOuts);
    EXPECT_EQ(Photog::getFromLocal().has_value(), c.signOuts == 0);
    // The tip is due exactly at the delay: nothing one millisecond before it, then the bar on the
    // last one. Rows without a tip also wait the full time, so a late bar would show up in its own
    // row.
    _clock->advanceBy(BaseService::kNoPermissionTipsDelayMs - 1);
    EXPECT_TRUE(view.bars.isEmpty());
    _clock->advanceBy(1);
    EXPECT_EQ(view.bars.size(), c.tip ? 1 : 0);
    if (c.tip) {
      EXPECT_EQ(view.bars[0].content, QStringLiteral("权限发生变更，请重新登录"));
    }
  }
}

TEST_F(AccountCloudSessionTest, WithoutHomeFrameOrSignInPageTheCodesOnlyReturnTheEnvelope) {
  _session->setSignOutHandler({});
  {
    // The controller is registered by raw pointer and destroyed at the end of this block. The 9992
    // answer below would reach a dead object if the registration outlived it.
    SignInViewRecorder view;
    ScriptedAccountChooser chooser;
    RecordingTelemetry telemetry;
    LoginController gone(_context, view, chooser, telemetry);
    _session->setSignInController(&gone);
  }  // the sign-in page went away: its controller no longer counts
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  _transport->answerFailure(kPrefixList, "9992", QStringLiteral("无权限"));
  LoginService service(_context);
  const Result<QList<MobileNumPrefix>> result = runUntilDone(service.getMobileNumPrefixList());
  EXPECT_EQ(result.code, QStringLiteral("9992"));
  EXPECT_EQ(result.message, QStringLiteral("无权限"));
  // Running out the delay gives a tip that was wrongly scheduled its chance to fire inside the
  // test.
  _clock->advanceBy(BaseService::kNoPermissionTipsDelayMs);
  EXPECT_TRUE(Photog::getFromLocal().has_value());
}

TEST_F(AccountCloudSessionTest, ATelemetryUploadAnsweredSignedOutReachesTheHomeFramesHandler) {
  // Telemetry sends on its own, without a page in front of it; it shares the app's session so that the
  // sign-out answer still ends the session.
  ASSERT_EQ(appCloudSession(), appCloudSession());
  int signOuts = 0;
  appCloudSession()->setSignOutHandler([&signOuts] { ++signOuts; });
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  _transport->answerFailure(QStringLiteral("/logs/batch"), "0001", QStringLiteral("登录已失效"));
  TrackingCloudService telemetry([this] {
    return CloudServiceContext{QStringLiteral("https://api.test"), _transport, _clock, appCloudSession()};
  });
  const TrackingJson envelope = runUntilDone(telemetry.postBatch(QByteArrayLiteral("[]")));
  // The app's session outlives this test and its handler refers to the local counter, so the
  // handler has to be taken out before the counter goes away.
  appCloudSession()->setSignOutHandler({});
  EXPECT_EQ(envelope.at("code"), "0001");
  EXPECT_EQ(signOuts, 1);
}

}  // namespace
}  // namespace account_test
