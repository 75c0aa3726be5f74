#include "controller/login_controller.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>

#include "controller/login_storage_keys.h"
#include "controller/mobile_number_rule.h"
#include "controller/photog_account_chooser.h"
#include "data/app_storage.h"
#include "service/api/cloud_result_codes.h"
#include "service/api/login_service.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_key_value_store.h"
#include "utils/view_util.h"

namespace {

constexpr char kAuthModule[] = "auth";
constexpr char kUnreadableReply[] = "服务返回的数据无法识别\n请稍后重试";

QList<MobileNumPrefix> defaultPrefixList() {
  return {
      {QStringLiteral("86"), QStringLiteral("中国大陆")},
      {QStringLiteral("852"), QStringLiteral("中国香港")},
      {QStringLiteral("853"), QStringLiteral("中国澳门")},
      {QStringLiteral("886"), QStringLiteral("中国台湾")},
  };
}

// GCC 12 mishandles temporaries inside a co_await expression (aggregates are destroyed twice), so every
// call below is made in a statement of its own and only the task is awaited.

// A reply whose payload does not read ends like any failed call, with a message of its own.
template <class T>
QCoro::Task<Result<T>> readable(QCoro::Task<Result<T>> call) {
  try {
    co_return co_await call;
  } catch (const JsonRecordError& error) {
    qDebug().noquote() << QStringLiteral("登录应答无法读取: ") + error.message();
  }
  co_return Result<T>{QLatin1String(cloud_result_codes::kHttpFailure), QString::fromUtf8(kUnreadableReply), std::nullopt};
}

AppKeyValueStore& settings() { return appStorage(); }

InfoBarOptions infoBar(const QString& content, InfoBarSeverity severity, std::optional<int> seconds = std::nullopt) {
  InfoBarOptions options;
  options.content = content;
  options.severity = severity;
  options.seconds = seconds;
  return options;
}

TrackEventFields loginEventFields(const QString& mode, std::optional<int> result = std::nullopt,
                                  std::optional<qint64> durationMs = std::nullopt,
                                  const std::optional<QString>& errorMessage = std::nullopt) {
  TrackEventFields fields;
  fields.result = result;
  fields.durationMs = durationMs;
  QJsonObject props{{QStringLiteral("login_mode"), mode}};
  if (errorMessage) props.insert(QStringLiteral("error_msg"), *errorMessage);
  fields.eventProps = props;
  return fields;
}

}  // namespace

LoginController::LoginController(CloudServiceContext cloud, ViewUtil& view, PhotogAccountChooser& accountChooser,
                                 AppTelemetry& telemetry, QObject* parent)
    : QObject(parent),
      _cloud(std::move(cloud)),
      _view(view),
      _accountChooser(accountChooser),
      _telemetry(telemetry),
      _currentPrefix(QLatin1String(kDefaultMobileNumPrefix)),
      _prefixList(defaultPrefixList()) {}

LoginController::~LoginController() { onClose(); }

void LoginController::onInit() {
  if (const std::optional<QString> number = settings().readString(QLatin1String(login_storage_keys::kLastLoginMobileNum))) {
    _mobileNumber = *number;
  }
  if (const std::optional<QString> prefix =
          settings().readString(QLatin1String(login_storage_keys::kLastLoginMobileNumPrefix))) {
    _currentPrefix = *prefix;
  }
  _agreed = settings().readBool(QLatin1String(login_storage_keys::kAgreedUserAgreement)).value_or(false);
  [[maybe_unused]] QCoro::Task<> loading = loadPrefixList();  // runs on without being awaited
}

void LoginController::onReady() {
  const std::optional<QJsonValue> stored = settings().read(QLatin1String(login_storage_keys::kLastLoginType));
  const qint64 type = stored ? jsonWholeNumber(*stored).value_or(qint64{MainAccount}) : qint64{MainAccount};
  _loginType = type == Staff ? Staff : MainAccount;
  Q_EMIT changed();
}

void LoginController::onClose() { _countdownTimer.reset(); }

QCoro::Task<> LoginController::loadPrefixList() {
  const QPointer<LoginController> guard(this);
  LoginService service(_cloud);
  QCoro::Task<Result<QList<MobileNumPrefix>>> call = readable(service.getMobileNumPrefixList());
  const Result<QList<MobileNumPrefix>> result = co_await call;
  // An empty list and every failure keep the built-in codes.
  if (!guard || !result.isSuccess() || !result.data || result.data->isEmpty()) co_return;
  _prefixList = *result.data;
  Q_EMIT changed();
}

void LoginController::changeLoginType(int type) {
  if (type != MainAccount && type != Staff) return;
  _loginType = type;
  Q_EMIT changed();
}

void LoginController::setCurrentPrefix(const QString& prefix) {
  _currentPrefix = prefix;
  Q_EMIT changed();
}

void LoginController::setMobileNumber(const QString& number) { _mobileNumber = number; }

void LoginController::setCode(const QString& code) { _code = code; }

void LoginController::setAgreed(bool agreed) {
  _agreed = agreed;
  settings().write(QLatin1String(login_storage_keys::kAgreedUserAgreement), agreed);
  Q_EMIT changed();
}

void LoginController::warn(const QString& text) {
  _view.showInfoBar(infoBar(text, InfoBarSeverity::Warning));
}

QCoro::Task<> LoginController::getValidateCode() {
  const QString number = _mobileNumber;
  const QString prefix = _currentPrefix;
  if (number.isEmpty()) {
    warn(QStringLiteral("请填写手机号码"));
    co_return;
  }
  if (!isValidMobileNumber(number, prefix)) {
    warn(QStringLiteral("无效的手机号码"));
    co_return;
  }
  settings().write(QLatin1String(login_storage_keys::kLastLoginMobileNum), number);
  settings().write(QLatin1String(login_storage_keys::kLastLoginMobileNumPrefix), prefix);
  if (_countingDown) co_return;
  _codeSending = true;
  Q_EMIT changed();

  const QPointer<LoginController> guard(this);
  LoginService service(_cloud);
  QCoro::Task<Result<NoPayload>> call =
      readable(_loginType == Staff ? service.getStaffCode(number, prefix) : service.getCode(number, prefix));
  const Result<NoPayload> result = co_await call;
  if (!guard) co_return;
  _codeSending = false;
  if (!result.isSuccess()) {
    Q_EMIT changed();
    warn(result.message);
    co_return;
  }
  startCountdown();
  Q_EMIT codeFocusRequested();
  Q_EMIT changed();
}

void LoginController::startCountdown() {
  _countingDown = true;
  _countdownTimer = _cloud.clock->singleShot(kCountdownTickMs, [this] { onCountdownTick(); });
}

// Runs from the timer's own callback: replacing or dropping the timer is the last thing it does.
void LoginController::onCountdownTick() {
  if (_countdownSeconds < 1) {
    _countingDown = false;
    _countdownSeconds = kCountdownStartSeconds;
    Q_EMIT changed();
    _countdownTimer.reset();
    return;
  }
  --_countdownSeconds;
  Q_EMIT changed();
  _countdownTimer = _cloud.clock->singleShot(kCountdownTickMs, [this] { onCountdownTick(); });
}

QCoro::Task<bool> LoginController::login() {
  settings().write(QLatin1String(login_storage_keys::kLastLoginType), _loginType);
  // The page disables the button while a sign-in runs; a second run would sign in twice.
  if (_loggingIn) co_return false;
  Attempt attempt{_mobileNumber, _code, _currentPrefix, {}, 0};
  if (attempt.number.isEmpty()) {
    _view.showInfoBar(infoBar(QStringLiteral("请填写手机号码"), InfoBarSeverity::Error));
    co_return false;
  }
  if (!isValidMobileNumber(attempt.number, attempt.prefix)) {
    warn(QStringLiteral("无效的手机号码"));
    co_return false;
  }
  if (attempt.code.isEmpty()) {
    _view.showInfoBar(infoBar(QStringLiteral("请填写验证码"), InfoBarSeverity::Error));
    co_return false;
  }
  if (!_agreed) {
    Q_EMIT agreementShakeRequested();
    co_return false;
  }
  _loggingIn = true;
  Q_EMIT changed();
  attempt.startedMs = _cloud.clock->monotonicMs();
  attempt.mode = _loginType == Staff ? QStringLiteral("staff_code_login") : QStringLiteral("code_login");
  _telemetry.track(QStringLiteral("auth_login_start"), QLatin1String(kAuthModule), loginEventFields(attempt.mode));
  QCoro::Task<bool> signIn = _loginType == Staff ? loginStaff(std::move(attempt)) : loginMainAccount(std::move(attempt));
  co_return co_await signIn;
}

QCoro::Task<bool> LoginController::loginMainAccount(Attempt attempt) {
  const QPointer<LoginController> guard(this);
  LoginService service(_cloud);
  QCoro::Task<Result<Photog>> call = readable(service.loginByCode(attempt.number, attempt.code, attempt.prefix));
  Result<Photog> result = co_await call;
  if (!guard) co_return false;
  QCoro::Task<bool> finish = finishSignIn(std::move(attempt), std::move(result));
  co_return co_await finish;
}

QCoro::Task<bool> LoginController::loginStaff(Attempt attempt) {
  const QPointer<LoginController> guard(this);
  LoginService listService(_cloud);
  QCoro::Task<Result<QList<PhotogSimple>>> listCall =
      readable(listService.getPhotogByStaff(attempt.number, attempt.code, attempt.prefix));
  const Result<QList<PhotogSimple>> accounts = co_await listCall;
  if (!guard) co_return false;
  // Failures of the account list keep the code: it has not been used up yet.
  if (!accounts.isSuccess()) {
    failAttempt(attempt, accounts.message, false);
    co_return false;
  }
  if (!accounts.data || accounts.data->isEmpty()) {
    failAttempt(attempt, QStringLiteral("账号不存在"), false);
    co_return false;
  }
  qint64 photogId = accounts.data->first().id;
  if (accounts.data->size() > 1) {
    QCoro::Task<std::optional<PhotogSimple>> choice = _accountChooser.chooseAccount(*accounts.data);
    const std::optional<PhotogSimple> chosen = co_await choice;
    if (!guard) co_return false;
    if (!chosen) {
      _loggingIn = false;
      Q_EMIT changed();
      co_return false;
    }
    photogId = chosen->id;
  }
  LoginService loginService(_cloud);
  QCoro::Task<Result<Photog>> loginCall =
      readable(loginService.loginStaffByCode(photogId, attempt.number, attempt.code, attempt.prefix));
  Result<Photog> result = co_await loginCall;
  if (!guard) co_return false;
  QCoro::Task<bool> finish = finishSignIn(std::move(attempt), std::move(result));
  co_return co_await finish;
}

QCoro::Task<bool> LoginController::finishSignIn(Attempt attempt, Result<Photog> result) {
  const qint64 durationMs = elapsedMs(attempt);  // the account choice's time included
  if (!result.isSuccess() || !result.data) {
    failAttempt(attempt, result.isSuccess() ? QString::fromUtf8(kUnreadableReply) : result.message, true);
    co_return false;
  }
  // Telemetry reads the stored account for the event's actor, so the account is stored first.
  AppTelemetry& telemetry = _telemetry;
  QCoro::Task<> saving = Photog::saveToLocal(std::move(*result.data));
  co_await saving;
  telemetry.track(QStringLiteral("auth_login_finish"), QLatin1String(kAuthModule),
                  loginEventFields(attempt.mode, 1, durationMs));
  co_return true;
}

qint64 LoginController::elapsedMs(const Attempt& attempt) const {
  return _cloud.clock->monotonicMs() - attempt.startedMs;
}

void LoginController::failAttempt(const Attempt& attempt, const QString& message, bool clearCode) {
  _view.showInfoBar(infoBar(message, InfoBarSeverity::Error));
  _telemetry.track(QStringLiteral("auth_login_finish"), QLatin1String(kAuthModule),
                   loginEventFields(attempt.mode, 0, elapsedMs(attempt), message));
  if (clearCode) _code.clear();
  _loggingIn = false;
  Q_EMIT changed();
}

void LoginController::showNoPermissionTips() {
  _view.showInfoBar(infoBar(QStringLiteral("权限发生变更，请重新登录"), InfoBarSeverity::Warning, 5));
}
