// The sign-in page driven through its widgets against a scripted cloud on a manual clock: the window
// frame, the agreement, the code button and its countdown, the shake, Enter, the calling codes and the
// staff account choice.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "account/sign_in_cloud_paths.h"
#include "controller/login_controller.h"
#include "controller/login_storage_keys.h"
#include "data/app_storage.h"
#include "page/component/common/app_theme.h"
#include "page/component/common/my_drop_down_button.h"
#include "page/component/common/my_title_bar.h"
#include "page/component/common/progress_ring.h"
#include "page/login/login_dialogs.h"
#include "page/login/login_form.h"
#include "page/login/login_page.h"
#include "shell_dialog_fixture.h"
#include "support/recording_telemetry.h"
#include "utils/app_key_value_store.h"
#include "vexilo_test_paths.h"

namespace shell_test {
namespace {

using account_test::kCodeGet;
using account_test::kLoginByCode;
using account_test::kPrefixList;
using account_test::kStaffList;
using account_test::kStaffLogin;

class LoginPageTest : public ShellDialogTest {
 protected:
  LoginPageDeps deps() {
    LoginPageDeps deps;
    deps.cloud = cloud();
    deps.telemetry = &telemetry;
    deps.matchesLoginSize = [this] { return windowSized; };
    deps.applyLogin = [this]() -> QCoro::Task<> {
      ++frameApplications;
      co_await frameGate.pass();
    };
    deps.waitNextFrame = [this]() -> QCoro::Task<> {
      ++frameWaits;
      co_await nextFrameGate.pass();
    };
    deps.registerController = [this](LoginController* controller) { registered.append(controller); };
    deps.enterApp = [this] { ++entered; };
    deps.takeNotice = [this]() -> std::optional<QString> { return std::exchange(notice, std::nullopt); };
    deps.openAgreement = [this](QWidget*) { ++agreementOpened; };
    return deps;
  }
  LoginPage* openPage() {
    page = std::make_unique<LoginPage>(deps(), window.get());
    page->resize(1280, 720);
    page->show();
    return page.get();
  }
  LoginForm* form() const { return page->form(); }
  void typeNumber(const QString& number) {
    form()->mobileField()->setFocus();
    QTest::keyClicks(form()->mobileField(), number);
  }
  void typeCode(const QString& code) { QTest::keyClicks(form()->codeField(), code); }

  RecordingTelemetry telemetry;
  bool windowSized = true;
  AnswerGate frameGate;
  AnswerGate nextFrameGate;
  int frameApplications = 0;
  int frameWaits = 0;
  QList<LoginController*> registered;
  int entered = 0;
  int agreementOpened = 0;
  std::optional<QString> notice;
  std::unique_ptr<LoginPage> page;
};

TEST_F(LoginPageTest, SizedWindowIsReadyAtOnceAndTheNoticeShowsOnce) {
  notice = QStringLiteral("系统凭据存储不可用");
  LoginPage* shown = openPage();
  EXPECT_TRUE(shown->ready());
  EXPECT_EQ(frameApplications, 0);
  EXPECT_EQ(frameWaits, 0);
  ASSERT_EQ(registered.size(), 1);
  EXPECT_EQ(registered.first(), shown->controller());
  EXPECT_NE(shown->form(), nullptr);
  EXPECT_EQ(shown->titleBar()->maximiseButton(), nullptr);
  EXPECT_NE(shown->titleBar()->minimiseButton(), nullptr);
  EXPECT_EQ(infoBars(), (QList<std::pair<InfoBarSeverity, QString>>{{InfoBarSeverity::Warning, QStringLiteral("系统凭据存储不可用")}}));
  EXPECT_FALSE(notice.has_value());
  EXPECT_TRUE(form()->mobileField()->hasFocus() || QApplication::focusWidget() == nullptr);

  page.reset();
  EXPECT_EQ(registered.last(), nullptr);  // the session forgets the controller with the page
}

TEST_F(LoginPageTest, UnsizedWindowAppliesTheFrameThenWaitsAFrameBeforeItIsReady) {
  windowSized = false;
  frameGate.close();
  nextFrameGate.close();
  LoginPage* shown = openPage();
  EXPECT_EQ(frameApplications, 1);
  EXPECT_TRUE(registered.isEmpty());
  frameGate.open();
  EXPECT_EQ(registered.size(), 1);
  EXPECT_EQ(frameWaits, 1);
  EXPECT_FALSE(shown->ready());
  EXPECT_EQ(shown->form(), nullptr);
  nextFrameGate.open();
  EXPECT_TRUE(shown->ready());
}

TEST_F(LoginPageTest, PageGoneWhileTheWindowIsPreparedRegistersNothing) {
  windowSized = false;
  frameGate.close();
  openPage();
  page.reset();
  frameGate.open();
  EXPECT_TRUE(registered.isEmpty());
}

TEST_F(LoginPageTest, CodeWithoutAgreementAsksFirstThenCountsDown) {
  openPage();
  typeNumber(QStringLiteral("13800138000"));
  const int codeWidth = form()->codeButton()->width();
  click(form()->codeButton());
  ASSERT_NE(topDialog(), nullptr);
  EXPECT_TRUE(transport->requestsTo(kCodeGet).isEmpty());
  click(button(topDialog()->content(), QStringLiteral("同意并继续")));
  settle();
  EXPECT_TRUE(form()->agreementBox()->isChecked());
  EXPECT_EQ(transport->requestsTo(kCodeGet).size(), 1);
  EXPECT_EQ(ScriptedCloudTransport::formFields(transport->requestsTo(kCodeGet).first()),
            (QList<std::pair<QString, QString>>{{"mobileNum", "13800138000"}}));
  EXPECT_EQ(form()->codeButton()->text(), QStringLiteral("60秒后获取"));
  EXPECT_TRUE(form()->codeField()->hasFocus() || QApplication::focusWidget() == nullptr);

  const std::vector<std::pair<qint64, QString>> ticks = {
      {1000, QStringLiteral("59秒后获取")}, {58000, QStringLiteral("1秒后获取")}, {1000, QStringLiteral("0秒后获取")},
      {1000, QStringLiteral("获取验证码")}};
  for (const auto& [ms, label] : ticks) {
    clock->advanceBy(ms);
    EXPECT_EQ(form()->codeButton()->text(), label);
    // Every text fits the button as first laid out: none is clipped and the row keeps still.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPushButton& code = *form()->codeButton();
    EXPECT_GE(codeWidth, code.fontMetrics().horizontalAdvance(label)) << label.toStdString();
    EXPECT_EQ(code.width(), codeWidth) << label.toStdString();
  }
  // Agreed now: the next press asks nothing.
  click(form()->codeButton());
  settle();
  EXPECT_EQ(topDialog(), nullptr);
  EXPECT_EQ(transport->requestsTo(kCodeGet).size(), 2);
}

TEST_F(LoginPageTest, AgreementDismissedSendsNothingAndLeavesTheBoxClear) {
  openPage();
  typeNumber(QStringLiteral("13800138000"));
  click(form()->codeButton());
  pressEscape(topDialog());
  settle();
  EXPECT_TRUE(transport->requestsTo(kCodeGet).isEmpty());
  EXPECT_FALSE(form()->agreementBox()->isChecked());
  EXPECT_FALSE(page->controller()->agreed());
  EXPECT_EQ(form()->codeButton()->text(), QStringLiteral("获取验证码"));
}

TEST_F(LoginPageTest, LoginWithoutAgreementShakesTheRowEachTimeAndSendsNothing) {
  openPage();
  typeNumber(QStringLiteral("13800138000"));
  form()->codeField()->setFocus();
  typeCode(QStringLiteral("123456"));
  click(form()->loginButton());
  EXPECT_EQ(form()->shakeCount(), 1);
  EXPECT_TRUE(form()->isShaking());
  click(form()->loginButton());
  EXPECT_EQ(form()->shakeCount(), 2);
  EXPECT_TRUE(transport->requestsTo(kLoginByCode).isEmpty());
  EXPECT_EQ(appStorage().read(QLatin1String(login_storage_keys::kLastLoginType)), QJsonValue(1));
  // Four full swings, back to rest at the end.
  EXPECT_NEAR(LoginForm::shakeOffset(0.0), 0.0, 1e-9);
  EXPECT_NEAR(LoginForm::shakeOffset(1.0 / 16), 10.0, 1e-9);
  EXPECT_NEAR(LoginForm::shakeOffset(3.0 / 16), -10.0, 1e-9);
  EXPECT_NEAR(LoginForm::shakeOffset(1.0), 0.0, 1e-9);
}

TEST_F(LoginPageTest, EnterTwiceRunsOneSignInAndDisablesTheButton) {
  openPage();
  typeNumber(QStringLiteral("13800138000"));
  form()->agreementBox()->click();
  form()->codeField()->setFocus();
  typeCode(QStringLiteral("123456"));
  transport->gate.close();
  transport->answerFailure(kLoginByCode, QStringLiteral("1002"), QStringLiteral("验证码错误"));
  QTest::keyClick(form()->codeField(), Qt::Key_Return);
  QTest::keyClick(form()->codeField(), Qt::Key_Return);
  EXPECT_EQ(transport->requestsTo(kLoginByCode).size(), 1);
  EXPECT_FALSE(form()->loginButton()->isEnabled());
  EXPECT_TRUE(form()->loginRing()->isVisibleTo(form()));
  transport->gate.open();
  settle();
  EXPECT_TRUE(form()->loginButton()->isEnabled());
  EXPECT_EQ(form()->codeField()->text(), QString());  // a failed sign-in empties the code
  EXPECT_EQ(entered, 0);
  EXPECT_TRUE(infoBars().contains(std::pair{InfoBarSeverity::Error, QStringLiteral("验证码错误")}));
}

TEST_F(LoginPageTest, PickerOffersTheServiceCallingCodesAndSendsTheChosenOne) {
  transport->answerSuccess(kPrefixList, QJsonArray{QJsonObject{{"prefix", "86"}, {"name", "中国大陆"}},
                                                   QJsonObject{{"prefix", "852"}, {"name", "中国香港"}}});
  openPage();
  settle();
  EXPECT_EQ(form()->prefixPicker()->text(), QStringLiteral("+86 ⌄"));
  form()->prefixPicker()->click();
  QMenu* menu = form()->prefixDropDown()->flyout().openMenu();
  ASSERT_NE(menu, nullptr);
  QStringList entries;
  for (QAction* action : menu->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{QStringLiteral("+86（中国大陆）"), QStringLiteral("+852（中国香港）")}));
  menu->actions().at(1)->trigger();
  settle();
  EXPECT_EQ(page->controller()->currentPrefix(), QStringLiteral("852"));
  EXPECT_EQ(form()->prefixPicker()->text(), QStringLiteral("+852 ⌄"));

  form()->agreementBox()->click();
  typeNumber(QStringLiteral("91234567"));
  click(form()->codeButton());
  settle();
  ASSERT_EQ(transport->requestsTo(kCodeGet).size(), 1);
  EXPECT_EQ(ScriptedCloudTransport::formFields(transport->requestsTo(kCodeGet).first()),
            (QList<std::pair<QString, QString>>{{"mobileNum", "91234567"}, {"mobileNumPrefix", "852"}}));
}

TEST_F(LoginPageTest, StaffWithTwoAccountsChoosesInADialogAndEscapeLeavesTheFormIdle) {
  openPage();
  click(form()->tab(2));
  EXPECT_EQ(page->controller()->loginType(), 2);
  typeNumber(QStringLiteral("13800138000"));
  form()->agreementBox()->click();
  form()->codeField()->setFocus();
  typeCode(QStringLiteral("123456"));
  transport->answerSuccess(kStaffList, QJsonArray{QJsonObject{{"id", 1}, {"avatar", ""}, {"nickname", "甲"}, {"mobileNum", "13811112222"}},
                                                  QJsonObject{{"id", 2}, {"avatar", ""}, {"nickname", "乙"}}});
  click(form()->loginButton());
  settle();
  ASSERT_NE(topDialog(), nullptr);
  const QList<QWidget*> cards = topDialog()->content()->findChildren<QWidget*>(QStringLiteral("accountCard"));
  ASSERT_EQ(cards.size(), 2);
  EXPECT_TRUE(hasLabel(cards[0], QStringLiteral("138****2222")));
  EXPECT_TRUE(page->controller()->loggingIn());
  pressEscape(topDialog());
  settle();
  EXPECT_FALSE(page->controller()->loggingIn());
  EXPECT_TRUE(form()->loginButton()->isEnabled());
  EXPECT_TRUE(transport->requestsTo(kStaffLogin).isEmpty());
  EXPECT_EQ(form()->codeField()->text(), QStringLiteral("123456"));
}

TEST(AccountCardMobileTest, MaskedWhenPresent) {
  EXPECT_EQ(accountCardMobileText(QStringLiteral("13811112222")), QStringLiteral("138****2222"));
  EXPECT_EQ(accountCardMobileText(std::nullopt), std::nullopt);
  EXPECT_EQ(accountCardMobileText(QString()), std::nullopt);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// A picture of the ready page for review; the right half shows the page's own background.
TEST_F(LoginPageTest, PictureOfTheReadyPage) {
  // In the app's theme, as the host sets it at start-up.
  const QPalette palette = QApplication::palette();
  applyAppTheme(*qApp);
  openPage();
  settle();
  const QImage picture = page->grab().toImage();
  ASSERT_EQ(picture.size() / picture.devicePixelRatio(), QSize(1280, 720));
  EXPECT_EQ(picture.pixelColor(picture.width() - 5, picture.height() - 5), QColor(0x10, 0x10, 0x12));
  QDir().mkpath(QString::fromStdString(vexilo::test_path("VEXILO_TEST_OUTPUT_DIR")));
  EXPECT_TRUE(picture.save(QString::fromStdString(vexilo::test_path("VEXILO_TEST_OUTPUT_DIR") + "/login_page.png")));
  qApp->setStyleSheet(QString());
  QApplication::setPalette(palette);
}

}  // namespace
}  // namespace shell_test
