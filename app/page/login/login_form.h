// The sign-in form of the sign-in page: login type tabs, the mobile number with its calling code, the SMS
// code with its button, the login button and the agreement row. It shows the controller's state, rebuilt
// on every change, and forwards the user's actions to it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

class LoginController;
class MyDropDownButton;
class ProgressRing;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVariantAnimation;
class QToolButton;

struct LoginFormActions {
  std::function<void()> openAgreement;  // the user agreement in the browser
  std::function<void()> enterApp;       // a successful sign-in leaves for the home frame
  // Asks for consent; true when the user agreed (and the controller's flag is set).
  std::function<QCoro::Task<bool>()> askAgreement;
};

class APP_EXPORT LoginForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 320;
  static constexpr int kShakeMs = 500;

  LoginForm(LoginController& controller, LoginFormActions actions, QWidget* parent = nullptr);

  QPushButton* tab(int loginType) const;
  QLineEdit* mobileField() const { return _mobile; }
  QLineEdit* codeField() const { return _code; }
  QToolButton* prefixPicker() const { return _prefixFace; }
  MyDropDownButton* prefixDropDown() const { return _prefixButton; }
  QPushButton* codeButton() const { return _codeButton; }
  QPushButton* loginButton() const { return _login; }
  ProgressRing* loginRing() const { return _loginRing; }
  QCheckBox* agreementBox() const { return _agreement; }
  QWidget* agreementRow() const { return _agreementRow; }
  // The shake of the agreement row: running while it swings; how often it was started.
  bool isShaking() const;
  int shakeCount() const { return _shakeCount; }
  // The row's sideways shift at t (0..1) of the shake: 10 × sin(8πt).
  static double shakeOffset(double t);

  // Runs the sign-in unless one runs; leaves for the home frame on success.
  QCoro::Task<> performLogin();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCoro::Task<> _onCodePressed();
  void _shake();
  void _rebuild();
  void _rebuildPrefixItems();

  QPointer<LoginController> _controller;
  LoginFormActions _actions;
  QList<QPushButton*> _tabs;
  QList<QWidget*> _tabBars;
  QLineEdit* _mobile = nullptr;
  QLineEdit* _code = nullptr;
  MyDropDownButton* _prefixButton = nullptr;
  QToolButton* _prefixFace = nullptr;
  QPushButton* _codeButton = nullptr;
  QPushButton* _login = nullptr;
  ProgressRing* _loginRing = nullptr;
  QCheckBox* _agreement = nullptr;
  QWidget* _agreementHost = nullptr;
  QWidget* _agreementRow = nullptr;
  QVariantAnimation* _shakeAnimation = nullptr;
  int _shakeCount = 0;
};
