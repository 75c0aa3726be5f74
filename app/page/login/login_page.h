// The sign-in page: it gives the window its sign-in frame, creates the sign-in controller, shows the
// decorative left half and the form on the right, and after a successful sign-in leaves for the home
// frame. The host's window-layout channel, the router and the account session are reached through the
// functions the page is given.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "controller/photog_account_chooser.h"
#include "service/api/cloud_service_context.h"

class AppTelemetry;
class LoginController;
class LoginForm;
class MyTitleBar;
class QNetworkAccessManager;
class ViewUtil;

struct LoginPageDeps {
  CloudServiceContext cloud;
  AppTelemetry* telemetry = nullptr;
  // The window frame: whether the window already has the sign-in size, applying it, and the end of the
  // next frame after a change.
  std::function<bool()> matchesLoginSize;
  std::function<QCoro::Task<>()> applyLogin;
  std::function<QCoro::Task<>()> waitNextFrame;
  // The controller while the page shows it, then nullptr (the cloud session's no-permission warning).
  std::function<void(LoginController*)> registerController;
  // Pops the routes and replaces the page with the home frame.
  std::function<void()> enterApp;
  // A notice to show once when the page is ready (the credential store is not available).
  std::function<std::optional<QString>()> takeNotice;
  // Opens the user agreement; empty: the help document through the cloud's links.
  std::function<void(QWidget* context)> openAgreement;
};

class APP_EXPORT LoginPage : public QWidget, public PhotogAccountChooser {
  Q_OBJECT

 public:
  explicit LoginPage(LoginPageDeps deps, QWidget* parent = nullptr);
  ~LoginPage() override;

  bool ready() const { return _ready; }
  LoginController* controller() const { return _controller.get(); }
  LoginForm* form() const { return _form; }
  MyTitleBar* titleBar() const { return _titleBar; }

  QCoro::Task<std::optional<PhotogSimple>> chooseAccount(QList<PhotogSimple> accounts) override;

 Q_SIGNALS:
  void becameReady();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> _prepareWindow();
  void _buildContent();
  void _openAgreement();

  LoginPageDeps _deps;
  bool _ready = false;
  std::unique_ptr<ViewUtil> _view;
  std::unique_ptr<LoginController> _controller;
  QNetworkAccessManager* _network = nullptr;
  LoginForm* _form = nullptr;
  MyTitleBar* _titleBar = nullptr;
};
