// The sign-in flows against a scripted cloud: input checks, the code request and its countdown, main and
// staff sign-in, the account choice, the stored account and the telemetry of each attempt.
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "controller/login_controller.h"
#include "controller/login_storage_keys.h"
#include "data/app_storage.h"
#include "entity/photog.h"
#include "run_until_done.h"
#include "scripted_cloud_transport.h"
#include "sign_in_cloud_paths.h"
#include "sign_in_doubles.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"
#include "utils/app_key_value_store.h"

namespace account_test {
namespace {

using test_support::runUntilDone;
using Fields = QList<std::pair<QString, QString>>;

// Builds an account-list entry with just the four fields the staff list needs here. The id goes
// into the nickname as well, so simpleAccount(4001) is named 账号4001.
QJsonObject simpleAccount(int id) {
  return QJsonObject{{"id", id}, {"avatar", "a"}, {"nickname", QStringLiteral("账号%1").arg(id)}, {"mobileNum", "138"}};
}

// Holds one controller together with the doubles it talks to. The controller is declared last, so
// it is destroyed first, while the view, chooser and telemetry it was built on still exist. Keep
// that order when adding members.
class LoginControllerTest : public AccountTest {
 protected:
  // Storage is opened before the controller is built. The transport and clock are shared pointers,
  // so a test can script answers and advance time after the controller has taken them.
  LoginControllerTest() {
    openStorage();
    _transport = std::make_shared<ScriptedCloudTransport>();
    _clock = std::make_shared<ManualClock>();
    CloudServiceContext cloud{QStringLiteral("https://api.test"), _transport, _clock, std::make_shared<AnonymousCloudSession>()};
    _controller = std::make_unique<LoginController>(cloud, _view, _chooser, _telemetry);
  }

  // The defaults make a form that passes the input checks once the number is valid. Prefix and
  // login type are left as they are, so a test that needs others sets them itself. Setting the
  // agreement also writes it to storage.
  void fillForm(const QString& number, const QString& code = QStringLiteral("123456"), bool agreed = true) {
    _controller->setMobileNumber(number);
    _controller->setCode(code);
    _controller->setAgreed(agreed);
  }

  // The optional can be compared directly with a QJsonValue. A missing key then makes an EXPECT_EQ
  // fail as unequal, with no dereference of an empty value.
  std::optional<QJsonValue> stored(const char* key) const { return appStorage().read(QLatin1String(key)); }

  std::shared_ptr<ScriptedCloudTransport> _transport;
  std::shared_ptr<ManualClock> _clock;
  SignInViewRecorder _view;
  ScriptedAccountChooser _chooser;
  RecordingTelemetry _telemetry;
  std::unique_ptr<LoginController> _controller;
};

// Counts the emissions of one signal of the controller.
class SignalCount {
 public:
  // Signal is deduced from the member pointer passed in, so one class serves signals of different
  // types. The slot takes no arguments, and Qt drops whatever the signal carries.
  template <class Signal>
  SignalCount(LoginController& controller, Signal signal) {
    // The slot captures this and the connection has no receiver object that would end it. The
    // counter must therefore stay where it was built, and its destructor has to cut the
    // connection.
    _connection = QObject::connect(&controller, signal, [this] { ++_count; });
  }
  // A controller can outlive its counter, as in the form fault loop, which makes a new counter per
  // pass. Without the disconnect, a later emission would increment a counter that is gone.
  ~SignalCount() { QObject::disconnect(_connection); }
  int count() const { return _count; }

 private:
  QMetaObject::Connection _connection;
  int _count = 0;
};

// One row of the number check: what is typed, and then either the warning shown or the request
// sent.
struct NumberCase {
  const char* name;
  QString prefix;
  QString number;
  std::optional<QString> warning;  // none: the code is requested
  // The form fields expected in the request, compared in order. Rows with a warning leave it
  // empty, and it is not compared for them.
  Fields body;
};

// Accepted once, the agreement is ticked on the next sign-in page; cleared, it stays cleared.
TEST_F(LoginControllerTest, TheAgreementStaysAsTheUserLeftItForTheNextSignIn) {
  // Nothing has been stored at this point, so the first page has to start unticked.
  _controller->onInit();
  EXPECT_FALSE(_controller->agreed()) << "never accepted";
  // The order matters: false comes after true, so the second pass shows that clearing overwrites
  // the stored acceptance. Starting with false could not be told apart from a value that was never
  // written.
  for (const bool agreed : {true, false}) {
    _controller->setAgreed(agreed);
    CloudServiceContext cloud{QStringLiteral("https://api.test"), _transport, _clock, std::make_shared<AnonymousCloudSession>()};
    // A second controller stands for the next sign-in page. The agreement is not handed to it, so
    // it can learn the value from storage alone.
    LoginController next(cloud, _view, _chooser, _telemetry);
    next.onInit();
    EXPECT_EQ(next.agreed(), agreed);
    EXPECT_EQ(stored(login_storage_keys::kAgreedUserAgreement), QJsonValue(agreed));
  }
}

// For prefix 86 the rows pin eleven ASCII digits: 13800000000 and 19912345678 pass, while
// 12800000000, ten digits, twelve digits, a letter and full-width digits are refused. Other
// prefixes are not held to that pattern, so 0912 passes for 886. The prefix travels as
// mobileNumPrefix for 852 and 886 and is left out for 86.
TEST_F(LoginControllerTest, CodeRequestChecksTheNumberAndSendsThePrefixOnlyWhenNotMainland) {
  const std::vector<NumberCase> cases = {
      {"empty", "86", "", QStringLiteral("请填写手机号码"), {}},
      {"mainland beginning with 12", "86", "12800000000", QStringLiteral("无效的手机号码"), {}},
      {"mainland ten digits", "86", "1380000000", QStringLiteral("无效的手机号码"), {}},
      {"mainland twelve digits", "86", "138000000001", QStringLiteral("无效的手机号码"), {}},
      {"mainland with a letter", "86", "1380000000a", QStringLiteral("无效的手机号码"), {}},
      {"mainland full-width digits", "86", QStringLiteral("１３８００００００００"), QStringLiteral("无效的手机号码"), {}},
      {"mainland valid", "86", "13800000000", std::nullopt, {{"mobileNum", "13800000000"}}},
      {"mainland 19x", "86", "19912345678", std::nullopt, {{"mobileNum", "19912345678"}}},
      {"Hong Kong eight digits", "852", "91234567", std::nullopt, {{"mobileNum", "91234567"}, {"mobileNumPrefix", "852"}}},
      {"Taiwan any number", "886", "0912", std::nullopt, {{"mobileNum", "0912"}, {"mobileNumPrefix", "886"}}},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The transport and view outlive the controller of a single case, so their records are emptied
    // here. The checks below index requests[0] and bars[0] and would otherwise read an earlier
    // case.
    _transport->requests.clear();
    _view.bars.clear();
    // A fresh form: a countdown from the previous case would hold the request back.
    _controller = std::make_unique<LoginController>(
        CloudServiceContext{QStringLiteral("https://api.test"), _transport, _clock, std::make_shared<AnonymousCloudSession>()},
        _view, _chooser, _telemetry);
    _controller->setCurrentPrefix(c.prefix);
    _controller->setMobileNumber(c.number);
    // No answer is scripted for the code request, and the transport then reports success. That is
    // why a valid number ends without a bar.
    runUntilDone(_controller->getValidateCode());
    if (c.warning) {
      // A refused number is stopped before the transport is reached, so the warning comes from the
      // local check.
      EXPECT_TRUE(_transport->requests.isEmpty());
      ASSERT_EQ(_view.bars.size(), 1);
      EXPECT_EQ(_view.bars[0].content, *c.warning);
      EXPECT_EQ(_view.bars[0].severity, InfoBarSeverity::Warning);
    } else {
      ASSERT_EQ(_transport->requestsTo(kCodeGet).size(), 1);
      EXPECT_EQ(ScriptedCloudTransport::formFields(_transport->requests[0]), c.body);
      EXPECT_TRUE(_view.bars.isEmpty());
      // Number and prefix are stored by the code request already, before any sign-in, so a later
      // page can restore them.
      EXPECT_EQ(stored(login_storage_keys::kLastLoginMobileNum), QJsonValue(c.number));
      EXPECT_EQ(stored(login_storage_keys::kLastLoginMobileNumPrefix), QJsonValue(c.prefix));
    }
  }
}

// The number is remembered whether or not the service accepts the request, while the countdown
// depends on success. After a refusal the user can therefore press again at once.
TEST_F(LoginControllerTest, FailedCodeRequestStartsNoCountdownButKeepsTheNumber) {
  _transport->answerFailure(kCodeGet, "1005", QStringLiteral("发送过于频繁"));
  fillForm("13800000000");
  runUntilDone(_controller->getValidateCode());
  EXPECT_FALSE(_controller->codeSending());
  EXPECT_FALSE(_controller->countingDown());
  // Checked on the clock as well as through countingDown, so that a timer left running behind a
  // cleared flag would be noticed.
  EXPECT_EQ(_clock->pendingTimers(), 0u);
  ASSERT_EQ(_view.bars.size(), 1);
  EXPECT_EQ(_view.bars[0].content, QStringLiteral("发送过于频繁"));
  EXPECT_EQ(_view.bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(stored(login_storage_keys::kLastLoginMobileNum), QJsonValue("13800000000"));
}

// The count starts at 60 and drops by one per tick, so tick 60 brings it to 0 and tick 61 ends the
// countdown.
TEST_F(LoginControllerTest, CountdownRunsSixtyOneTicksAndHoldsFurtherRequests) {
  SignalCount focus(*_controller, &LoginController::codeFocusRequested);
  fillForm("13800000000");
  runUntilDone(_controller->getValidateCode());
  EXPECT_EQ(focus.count(), 1);
  EXPECT_TRUE(_controller->countingDown());
  // The full 60 is visible before the first tick, since the clock has not moved yet.
  EXPECT_EQ(_controller->countdownSeconds(), 60);

  // Pressed during the countdown: the number is checked and stored again, no request goes out.
  _controller->setMobileNumber("13900000000");
  runUntilDone(_controller->getValidateCode());
  // The total is still 1 although a different valid number was entered. The countdown belongs to
  // the form and not to the number.
  EXPECT_EQ(_transport->requests.size(), 1);
  EXPECT_EQ(stored(login_storage_keys::kLastLoginMobileNum), QJsonValue("13900000000"));

  // Switching the type does not reset it.
  _controller->changeLoginType(LoginController::Staff);
  std::vector<int> shown;
  // Reads the value after each of the 60 ticks, so shown runs from 59 down to 0.
  for (int tick = 1; tick <= 60; ++tick) {
    _clock->advanceBy(LoginController::kCountdownTickMs);
    shown.push_back(_controller->countdownSeconds());
  }
  EXPECT_EQ(shown.front(), 59);
  EXPECT_EQ(shown.back(), 0);
  EXPECT_TRUE(_controller->countingDown());  // 0 is still shown for one second
  // Stops one millisecond short of tick 61, and the single millisecond after it completes the
  // tick. Together they pin the end of the countdown to the exact moment.
  _clock->advanceBy(LoginController::kCountdownTickMs - 1);
  EXPECT_TRUE(_controller->countingDown());
  _clock->advanceBy(1);
  EXPECT_FALSE(_controller->countingDown());
  // The value returns to 60 when the countdown ends, ready for the next one.
  EXPECT_EQ(_controller->countdownSeconds(), 60);
  EXPECT_EQ(_clock->pendingTimers(), 0u);

  runUntilDone(_controller->getValidateCode());
  // The login type was switched to Staff during the countdown, so this request goes to the staff
  // path. Its presence also shows that requests pass again.
  EXPECT_EQ(_transport->requestsTo(kStaffCodeGet).size(), 1);
}

// codeSending is a state to display and does not lock the button. What holds a request back is the
// countdown, and that starts after a success.
TEST_F(LoginControllerTest, CodeButtonStaysPressableWhileARequestIsInFlight) {
  fillForm("13800000000");
  // With the gate closed, requests are held inside the transport. The coroutines run up to that
  // point as soon as they are called, so codeSending can be checked before anything is awaited.
  _transport->gate.close();
  QCoro::Task<> first = _controller->getValidateCode();
  EXPECT_TRUE(_controller->codeSending());
  QCoro::Task<> second = _controller->getValidateCode();
  // Both requests are out at the same time, because no countdown has started yet.
  EXPECT_EQ(_transport->gate.heldCount(), 2u);

  _transport->gate.open();
  runUntilDone(std::move(first));
  runUntilDone(std::move(second));
  EXPECT_EQ(_transport->requestsTo(kCodeGet).size(), 2);
  EXPECT_FALSE(_controller->codeSending());
  EXPECT_TRUE(_controller->countingDown());
  EXPECT_EQ(_clock->pendingTimers(), 1u);  // the second success replaced the first countdown timer
}

// Destroys the controller while two of its coroutines are suspended in the transport. When they
// resume they must notice that it is gone and end without touching the view, the clock or the
// stored account.
TEST_F(LoginControllerTest, PageGoingAwayDuringARequestLeavesNothingBehind) {
  // A successful answer is scripted on purpose. With a failure there would be no account to store,
  // and the last check would prove nothing.
  _transport->answerSuccess(kLoginByCode, sampleAccountJson());
  fillForm("13800000000");
  _transport->gate.close();
  QCoro::Task<> code = _controller->getValidateCode();
  QCoro::Task<bool> signIn = _controller->login();
  // The reset has to come before the gate opens, so that both answers arrive after the controller
  // is destroyed.
  _controller.reset();
  _transport->gate.open();
  runUntilDone(std::move(code));
  // The service accepted the sign-in, yet the result is false because the page that asked for it
  // no longer exists.
  EXPECT_FALSE(runUntilDone(std::move(signIn)));
  EXPECT_TRUE(_view.bars.isEmpty());
  EXPECT_EQ(_clock->pendingTimers(), 0u);
  EXPECT_FALSE(Photog::getFromLocal());
}

// Here no request is in flight and just the countdown timer is left. Destroying the controller
// must cancel it, or it would fire into a destroyed object.
TEST_F(LoginControllerTest, ClosingStopsTheCountdown) {
  fillForm("13800000000");
  runUntilDone(_controller->getValidateCode());
  ASSERT_EQ(_clock->pendingTimers(), 1u);
  _controller.reset();
  EXPECT_EQ(_clock->pendingTimers(), 0u);
}

// One faulty form and how the page reacts to it: an info bar, or a shake of the agreement.
struct FormCase {
  const char* name;
  QString number;
  QString code;
  bool agreed;
  // The comparison covers content and severity. None means that no bar may appear.
  std::optional<InfoBarOptions> bar;
  bool shakes;
};

// Each row has a single fault, so the rows do not fix which fault is reported first when several
// occur together. Missing input is an error, a malformed number is a warning, and a missing
// agreement shakes the box without a bar.
TEST_F(LoginControllerTest, FormFaultsNeverReachTheService) {
  const std::vector<FormCase> cases = {
      {"no number", "", "123456", true, InfoBarOptions{QStringLiteral("请填写手机号码"), {}, InfoBarSeverity::Error, {}}, false},
      {"bad number", "12800000000", "123456", true, InfoBarOptions{QStringLiteral("无效的手机号码"), {}, InfoBarSeverity::Warning, {}}, false},
      {"no code", "13800000000", "", true, InfoBarOptions{QStringLiteral("请填写验证码"), {}, InfoBarSeverity::Error, {}}, false},
      {"not agreed", "13800000000", "123456", false, std::nullopt, true},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    _view.bars.clear();
    // Removes the type stored by the previous pass, so the value 2 checked below must have been
    // written in this one.
    appStorage().remove(QLatin1String(login_storage_keys::kLastLoginType));
    SignalCount shake(*_controller, &LoginController::agreementShakeRequested);
    _controller->changeLoginType(LoginController::Staff);
    // Sets number, code and agreement anew in every pass, so nothing typed for one row carries
    // over to the next.
    fillForm(c.number, c.code, c.agreed);
    EXPECT_FALSE(runUntilDone(_controller->login()));
    EXPECT_TRUE(_transport->requests.isEmpty());
    // The start event is not sent for a refused form, so telemetry counts attempts that got past
    // the input checks.
    EXPECT_TRUE(_telemetry.events.isEmpty());
    EXPECT_FALSE(_controller->loggingIn());
    EXPECT_EQ(shake.count(), c.shakes ? 1 : 0);
    // Staff is stored as the number 2, even when the form is refused. The test that restores the
    // last form writes the same 2.
    EXPECT_EQ(stored(login_storage_keys::kLastLoginType), QJsonValue(2));
    if (c.bar) {
      ASSERT_EQ(_view.bars.size(), 1);
      EXPECT_EQ(_view.bars[0].content, c.bar->content);
      EXPECT_EQ(_view.bars[0].severity, c.bar->severity);
    } else {
      EXPECT_TRUE(_view.bars.isEmpty());
    }
  }
}

// Follows one successful sign-in through the request, the stored account and the two telemetry
// events.
TEST_F(LoginControllerTest, MainAccountSignInStoresTheAccountAndReportsIt) {
  _transport->answerSuccess(kLoginByCode, sampleAccountJson());
  // A prefix other than 86 is chosen so that mobileNumPrefix appears in the request body, as the
  // last field.
  _controller->setCurrentPrefix("852");
  fillForm("91234567", "654321");
  EXPECT_TRUE(runUntilDone(_controller->login()));

  ASSERT_EQ(_transport->requests.size(), 1);
  EXPECT_EQ(ScriptedCloudTransport::formFields(_transport->requests[0]),
            (Fields{{"mobileNum", "91234567"}, {"code", "654321"}, {"mobileNumPrefix", "852"}}));
  EXPECT_TRUE(_controller->loggingIn());  // the page leaves for the home frame
  const std::optional<Photog> account = Photog::getFromLocal();
  ASSERT_TRUE(account);
  EXPECT_EQ(account->id, 5001);
  EXPECT_EQ(account->sessionToken, QStringLiteral("token-5001-secret"));
  // The account read back carries the token, but the settings file must not contain it in plain
  // form.
  EXPECT_FALSE(settingsFileBytes().contains("token-5001-secret"));

  ASSERT_EQ(_telemetry.events.size(), 2);
  EXPECT_EQ(_telemetry.events[0].eventName, QStringLiteral("auth_login_start"));
  EXPECT_EQ(_telemetry.events[0].moduleCode, QStringLiteral("auth"));
  EXPECT_EQ(_telemetry.events[0].fields.eventProps, (QJsonObject{{"login_mode", "code_login"}}));
  EXPECT_EQ(_telemetry.events[1].eventName, QStringLiteral("auth_login_finish"));
  EXPECT_EQ(_telemetry.events[1].fields.result, 1);
  // The duration is taken from the manual clock, which nobody advances here, so it is exactly 0.
  EXPECT_EQ(_telemetry.events[1].fields.durationMs, 0);
  EXPECT_EQ(_telemetry.events[1].fields.eventProps, (QJsonObject{{"login_mode", "code_login"}}));

  // A second press while the first one holds the page does not sign in again.
  EXPECT_FALSE(runUntilDone(_controller->login()));
  // loggingIn stays true after a success, and that is what turns the second call away before it
  // sends a request.
  EXPECT_EQ(_transport->requests.size(), 1);
}

// The envelope is the whole answer of the service, so a row can leave out the message or the data,
// or pair a success code with a broken account.
struct FailedSignInCase {
  const char* name;
  QJsonObject envelope;
  QString shown;
};

// A success code alone is not enough: without an account that can be read, the sign-in counts as
// failed. A refusal without a message gets a general text in its place.
TEST_F(LoginControllerTest, FailedMainSignInEmptiesTheCodeAndReportsTheMessage) {
  QJsonObject brokenAccount = sampleAccountJson();
  // Without mobileNum the account cannot be read, although the other fields are intact.
  brokenAccount.remove("mobileNum");
  const std::vector<FailedSignInCase> cases = {
      {"wrong code", {{"code", "2001"}, {"message", "验证码错误"}}, QStringLiteral("验证码错误")},
      {"no message", {{"code", "2001"}}, QStringLiteral("未知错误")},
      {"success without account", {{"code", "0000"}, {"message", "成功"}}, QStringLiteral("服务返回的数据无法识别\n请稍后重试")},
      {"success with a broken account", {{"code", "0000"}, {"data", brokenAccount}}, QStringLiteral("服务返回的数据无法识别\n请稍后重试")},
  };
  for (const FailedSignInCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Bars and events pile up in doubles shared by the rows, and the checks below expect exactly
    // one of each kind.
    _view.bars.clear();
    _telemetry.events.clear();
    _transport->answer(kLoginByCode, c.envelope);
    // The code must be entered again because the failure in the previous pass emptied it.
    // Otherwise the form check would stop this row before the service is asked.
    fillForm("13800000000", "111111");
    EXPECT_FALSE(runUntilDone(_controller->login()));
    EXPECT_FALSE(_controller->loggingIn());
    EXPECT_EQ(_controller->code(), QString());
    ASSERT_EQ(_view.bars.size(), 1);
    EXPECT_EQ(_view.bars[0].content, c.shown);
    EXPECT_EQ(_view.bars[0].severity, InfoBarSeverity::Error);
    ASSERT_EQ(_telemetry.named("auth_login_finish").size(), 1);
    const TrackEventFields finish = _telemetry.named("auth_login_finish")[0].fields;
    EXPECT_EQ(finish.result, 0);
    // Telemetry carries the text the user saw, including the replacement texts, and not the raw
    // message of the service.
    EXPECT_EQ(finish.eventProps, (QJsonObject{{"login_mode", "code_login"}, {"error_msg", c.shown}}));
    EXPECT_FALSE(Photog::getFromLocal());
  }
}

// Staff sign-in takes two calls: the first lists the accounts for the number, the second enters
// one of them. With a single entry the chooser is skipped.
TEST_F(LoginControllerTest, StaffWithOneAccountEntersItWithoutChoice) {
  _transport->answerSuccess(kStaffList, QJsonArray{simpleAccount(4001)});
  QJsonObject account = sampleAccountJson();
  // Gives the returned account the same id as the list entry, so the stored id can be checked
  // against 4001.
  account.insert("id", 4001);
  _transport->answerSuccess(kStaffLogin, account);
  _controller->changeLoginType(LoginController::Staff);
  fillForm("13900000001", "654321");
  EXPECT_TRUE(runUntilDone(_controller->login()));

  EXPECT_TRUE(_chooser.offered.isEmpty());
  ASSERT_EQ(_transport->requestsTo(kStaffLogin).size(), 1);
  // gid comes from the list entry, while number and code are those of the form, sent again in the
  // second call. The prefix is still 86 and is left out.
  EXPECT_EQ(ScriptedCloudTransport::formFields(_transport->requestsTo(kStaffLogin)[0]),
            (Fields{{"gid", "4001"}, {"mobileNum", "13900000001"}, {"code", "654321"}}));
  EXPECT_EQ(Photog::getFromLocal()->id, 4001);
  EXPECT_EQ(_telemetry.named("auth_login_finish")[0].fields.eventProps, (QJsonObject{{"login_mode", "staff_code_login"}}));
}

// The duration runs from the start of the attempt to its end, so time the user spends in the
// chooser is part of it.
TEST_F(LoginControllerTest, StaffWithSeveralAccountsChoosesOneAndTheChoiceCountsInTheDuration) {
  _transport->answerSuccess(kStaffList, QJsonArray{simpleAccount(4001), simpleAccount(4002), simpleAccount(4003)});
  _transport->answerSuccess(kStaffLogin, sampleAccountJson());
  // The index counts from 0, so 1 picks the second entry and the final call must carry gid 4002.
  _chooser.pickIndex = 1;
  // Moves the manual clock by 4500 ms while the chooser is open. Nothing else moves it, so the
  // reported duration is exactly 4500.
  _chooser.whileOpen = [this] { _clock->advanceBy(4500); };
  _controller->changeLoginType(LoginController::Staff);
  fillForm("13900000003", "654321");
  EXPECT_TRUE(runUntilDone(_controller->login()));

  ASSERT_EQ(_chooser.offered.size(), 1);
  QList<qint64> offeredIds;
  for (const PhotogSimple& offered : _chooser.offered[0]) offeredIds.append(offered.id);
  EXPECT_EQ(offeredIds, (QList<qint64>{4001, 4002, 4003}));
  EXPECT_EQ(ScriptedCloudTransport::formFields(_transport->requestsTo(kStaffLogin)[0]).first(),
            (std::pair<QString, QString>{"gid", "4002"}));
  EXPECT_EQ(_telemetry.named("auth_login_finish")[0].fields.durationMs, 4500);
}

// No pick is scripted, so the chooser closes without a choice. That is neither success nor
// failure: no bar, no finish event, and the code stays so that the user can try again.
TEST_F(LoginControllerTest, ClosingTheAccountChoiceEndsQuietly) {
  _transport->answerSuccess(kStaffList, QJsonArray{simpleAccount(4001), simpleAccount(4002)});
  _controller->changeLoginType(LoginController::Staff);
  fillForm("13900000003", "654321");
  EXPECT_FALSE(runUntilDone(_controller->login()));
  EXPECT_FALSE(_controller->loggingIn());
  EXPECT_EQ(_controller->code(), QStringLiteral("654321"));
  EXPECT_TRUE(_transport->requestsTo(kStaffLogin).isEmpty());
  EXPECT_TRUE(_telemetry.named("auth_login_finish").isEmpty());
  EXPECT_TRUE(_view.bars.isEmpty());
}

// codeKept tells whether the typed code survives the failure.
struct StaffFailureCase {
  const char* name;
  std::function<void(ScriptedCloudTransport&)> script;
  QString shown;
  bool codeKept;
};

// A failure at the list step leaves the code in the form, and a refused final call empties it. An
// empty list and an answer without data are both reported as 账号不存在.
TEST_F(LoginControllerTest, StaffFailuresKeepTheCodeUntilTheFinalCall) {
  const std::vector<StaffFailureCase> cases = {
      {"list refused", [](ScriptedCloudTransport& t) { t.answerFailure(kStaffList, "2001", QStringLiteral("验证码错误")); },
       QStringLiteral("验证码错误"), true},
      {"no accounts", [](ScriptedCloudTransport& t) { t.answerSuccess(kStaffList, QJsonArray{}); }, QStringLiteral("账号不存在"), true},
      {"list missing", [](ScriptedCloudTransport& t) { t.answerSuccess(kStaffList); }, QStringLiteral("账号不存在"), true},
      {"final call refused",
       [](ScriptedCloudTransport& t) {
         // The list has to succeed first, or the final call would not be reached.
         t.answerSuccess(kStaffList, QJsonArray{simpleAccount(4001)});
         t.answerFailure(kStaffLogin, "2002", QStringLiteral("员工已停用"));
       },
       QStringLiteral("员工已停用"), false},
  };
  for (const StaffFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    _view.bars.clear();
    _telemetry.events.clear();
    // Scripts act on one shared transport, and a new answer for a path takes the place of the
    // previous one.
    c.script(*_transport);
    _controller->changeLoginType(LoginController::Staff);
    fillForm("13900000001", "654321");
    EXPECT_FALSE(runUntilDone(_controller->login()));
    EXPECT_FALSE(_controller->loggingIn());
    EXPECT_EQ(_controller->code(), c.codeKept ? QStringLiteral("654321") : QString());
    ASSERT_EQ(_view.bars.size(), 1);
    EXPECT_EQ(_view.bars[0].content, c.shown);
    const QList<RecordedTrackEvent> finish = _telemetry.named("auth_login_finish");
    ASSERT_EQ(finish.size(), 1);
    EXPECT_EQ(finish[0].fields.result, 0);
    EXPECT_EQ(finish[0].fields.eventProps->value("error_msg").toString(), c.shown);
    EXPECT_EQ(finish[0].fields.eventProps->value("login_mode").toString(), QStringLiteral("staff_code_login"));
  }
}

// The stored values are written before onInit, as an earlier page would have left them.
TEST_F(LoginControllerTest, StartRestoresTheLastFormAndTheServicesCallingCodes) {
  appStorage().write(QLatin1String(login_storage_keys::kLastLoginMobileNum), "91234567");
  appStorage().write(QLatin1String(login_storage_keys::kLastLoginMobileNumPrefix), "852");
  appStorage().write(QLatin1String(login_storage_keys::kLastLoginType), 2);
  // The list replaces the built-in one and is not merged with it. It has no 852, yet the restored
  // prefix stays 852.
  _transport->answerSuccess("/login/prefix/list", QJsonArray{QJsonObject{{"prefix", "86"}, {"name", "中国大陆"}},
                                                             QJsonObject{{"prefix", "1"}, {"name", "美国"}}});
  _controller->onInit();
  _controller->onReady();
  EXPECT_EQ(_controller->mobileNumber(), QStringLiteral("91234567"));
  EXPECT_EQ(_controller->currentPrefix(), QStringLiteral("852"));
  EXPECT_EQ(_controller->loginType(), LoginController::Staff);
  EXPECT_EQ(_controller->prefixList(), (QList<MobileNumPrefix>{{"86", "中国大陆"}, {"1", "美国"}}));
}

struct PrefixListCase {
  const char* name;
  std::function<void(ScriptedCloudTransport&)> script;
};

// An unusable answer must leave the built-in list whole and in its order, since the page needs
// codes to offer even without the service.
TEST_F(LoginControllerTest, BuiltInCallingCodesStayWhenTheServiceGivesNone) {
  const QList<MobileNumPrefix> builtIn{{"86", "中国大陆"}, {"852", "中国香港"}, {"853", "中国澳门"}, {"886", "中国台湾"}};
  const std::vector<PrefixListCase> cases = {
      {"empty list", [](ScriptedCloudTransport& t) { t.answerSuccess("/login/prefix/list", QJsonArray{}); }},
      {"no data", [](ScriptedCloudTransport& t) { t.answerSuccess("/login/prefix/list"); }},
      {"failure", [](ScriptedCloudTransport& t) { t.answerFailure("/login/prefix/list", "9999", "x"); }},
      {"broken entry", [](ScriptedCloudTransport& t) { t.answerSuccess("/login/prefix/list", QJsonArray{QJsonObject{{"prefix", 86}}}); }},
  };
  for (const PrefixListCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(*_transport);
    runUntilDone(_controller->loadPrefixList());
    // The same controller serves all four rows, so this also shows that no earlier answer left a
    // trace.
    EXPECT_EQ(_controller->prefixList(), builtIn);
  }
  // Nothing stored: the main-account tab and the mainland code.
  _controller->onReady();
  EXPECT_EQ(_controller->loginType(), LoginController::MainAccount);
  EXPECT_EQ(_controller->currentPrefix(), QStringLiteral("86"));
}

TEST_F(LoginControllerTest, NoPermissionTipIsAFiveSecondWarning) {
  _controller->showNoPermissionTips();
  ASSERT_EQ(_view.bars.size(), 1);
  EXPECT_EQ(_view.bars[0].content, QStringLiteral("权限发生变更，请重新登录"));
  EXPECT_EQ(_view.bars[0].severity, InfoBarSeverity::Warning);
  // The duration is part of the behaviour, so a change to the default time of a bar must not alter
  // it.
  EXPECT_EQ(_view.bars[0].seconds, 5);
}

}  // namespace
}  // namespace account_test
