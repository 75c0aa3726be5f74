// The state of the sign-in form and its flows: input checks, the SMS code with its 60-second countdown,
// the sign-in of a main account or of a staff member (who picks one of its accounts when it has several),
// the stored account and the telemetry of each attempt. The sign-in page shows the state, forwards the
// user's actions and rebuilds on `changed`. Feedback goes through the page's ViewUtil; time through the
// cloud context's clock.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "entity/mobile_num_prefix.h"
#include "entity/photog.h"
#include "service/api/cloud_service_context.h"
#include "service/api/result.h"
#include "utils/app_clock.h"

class AppTelemetry;
class PhotogAccountChooser;
class ViewUtil;

class APP_EXPORT LoginController : public QObject {
  Q_OBJECT

 public:
  enum LoginType { MainAccount = 1, Staff = 2 };
  static constexpr int kCountdownStartSeconds = 60;
  static constexpr qint64 kCountdownTickMs = 1000;

  LoginController(CloudServiceContext cloud, ViewUtil& view, PhotogAccountChooser& accountChooser,
                  AppTelemetry& telemetry, QObject* parent = nullptr);
  ~LoginController() override;

  // Restores the last number and calling code and starts fetching the calling codes.
  void onInit();
  // Restores the last login type (1 when none is stored).
  void onReady();
  // Stops the countdown.
  void onClose();

  QCoro::Task<> loadPrefixList();
  void changeLoginType(int type);
  // The code button.
  QCoro::Task<> getValidateCode();
  // The login button and the Enter key; true once the account is stored.
  QCoro::Task<bool> login();
  void showNoPermissionTips();

  void setCurrentPrefix(const QString& prefix);
  void setMobileNumber(const QString& number);
  void setCode(const QString& code);
  void setAgreed(bool agreed);

  int loginType() const { return _loginType; }
  QString currentPrefix() const { return _currentPrefix; }
  QList<MobileNumPrefix> prefixList() const { return _prefixList; }
  QString mobileNumber() const { return _mobileNumber; }
  QString code() const { return _code; }
  bool codeSending() const { return _codeSending; }
  bool countingDown() const { return _countingDown; }
  int countdownSeconds() const { return _countdownSeconds; }
  bool agreed() const { return _agreed; }
  bool loggingIn() const { return _loggingIn; }

  Q_SIGNAL void changed();
  // The code field should take the focus (a code was sent).
  Q_SIGNAL void codeFocusRequested();
  // The agreement row should shake (sign-in without agreement).
  Q_SIGNAL void agreementShakeRequested();

 private:

  void warn(const QString& text);
  void startCountdown();
  void onCountdownTick();
  struct Attempt {
    QString number;
    QString code;
    QString prefix;
    QString mode;  // telemetry's login_mode
    qint64 startedMs = 0;
  };

  QCoro::Task<bool> loginMainAccount(Attempt attempt);
  QCoro::Task<bool> loginStaff(Attempt attempt);
  QCoro::Task<bool> finishSignIn(Attempt attempt, Result<Photog> result);
  qint64 elapsedMs(const Attempt& attempt) const;
  void failAttempt(const Attempt& attempt, const QString& message, bool clearCode);

  CloudServiceContext _cloud;
  ViewUtil& _view;
  PhotogAccountChooser& _accountChooser;
  AppTelemetry& _telemetry;

  int _loginType = MainAccount;
  QString _currentPrefix;
  QList<MobileNumPrefix> _prefixList;
  QString _mobileNumber;
  QString _code;
  bool _codeSending = false;
  bool _countingDown = false;
  int _countdownSeconds = kCountdownStartSeconds;
  std::unique_ptr<AppTimer> _countdownTimer;
  bool _agreed = false;
  bool _loggingIn = false;
};
