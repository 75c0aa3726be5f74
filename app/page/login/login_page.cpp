/*
 * Runs the sign-in page from window setup to leaving for the app. The constructor starts
 * _prepareWindow, which sizes the window if needed, creates and registers the controller, then
 * builds the content and emits becameReady. Until then the page has no form or title bar. The page
 * also serves the controller as its account chooser.
 */
#include "page/login/login_page.h"

#include <QHBoxLayout>
#include <QNetworkAccessManager>

#include "controller/login_controller.h"
#include "page/component/common/my_title_bar.h"
#include "page/component/common/overlay_view_util.h"
#include "page/login/login_dialogs.h"
#include "page/login/login_form.h"
#include "page/login/login_left.h"
#include "page/shell/help_document.h"

namespace {

constexpr int kLoginTitleBarHeight = 42;

}  // namespace

LoginPage::LoginPage(LoginPageDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)), _network(new QNetworkAccessManager(this)) {
  // The page background, the application palette's window colour.
  setAutoFillBackground(true);
  // Must exist before _prepareWindow, which hands it to the controller.
  _view = std::make_unique<OverlayViewUtil>(this, _deps.cloud.clock);
  _prepareWindow();
}

LoginPage::~LoginPage() {
  // The controller is missing if the page goes while the window is still being sized; nothing was
  // registered then.
  if (_controller && _deps.registerController) _deps.registerController(nullptr);
  // The form goes before the controller it shows.
  delete _form;
  _form = nullptr;
}

// A coroutine runs at once up to its first wait. If the window already fits there is no wait at
// all, so becameReady can fire inside the constructor; ready() tells a later caller.
QCoro::Task<> LoginPage::_prepareWindow() {
  QPointer<LoginPage> self(this);
  bool windowChanged = false;
  if (_deps.matchesLoginSize && !_deps.matchesLoginSize()) {
    if (_deps.applyLogin) {
      QCoro::Task<> applying = _deps.applyLogin();
      co_await std::move(applying);
    }
    windowChanged = true;
  }
  if (!self) co_return;
  // telemetry is dereferenced here, so it must be set although its default is null.
  _controller = std::make_unique<LoginController>(_deps.cloud, *_view, *this, *_deps.telemetry);
  if (_deps.registerController) _deps.registerController(_controller.get());
  _controller->onInit();
  _controller->onReady();
  if (windowChanged && _deps.waitNextFrame) {
    QCoro::Task<> frame = _deps.waitNextFrame();
    co_await std::move(frame);
  }
  // The page may have been deleted during the wait, so no member is touched before this test.
  if (!self) co_return;
  _ready = true;
  _buildContent();
  if (_deps.takeNotice) {
    if (const std::optional<QString> notice = _deps.takeNotice()) {
      InfoBarOptions options;
      options.content = *notice;
      options.severity = InfoBarSeverity::Warning;
      options.seconds = 5;
      _view->showInfoBar(options);
    }
  }
  Q_EMIT becameReady();
}

void LoginPage::_buildContent() {
  auto* halves = new QHBoxLayout(this);
  halves->setContentsMargins(0, 0, 0, 0);
  halves->setSpacing(0);
  halves->addWidget(new LoginLeft, 1);
  auto* right = new QWidget;
  auto* rightLayout = new QHBoxLayout(right);
  LoginFormActions actions;
  actions.openAgreement = [this] { _openAgreement(); };
  actions.enterApp = _deps.enterApp;
  // The lambda has no co_await of its own: it just returns the dialog's task, so its captures need
  // not last while the dialog is open.
  actions.askAgreement = [this]() -> QCoro::Task<bool> {
    QPointer<LoginController> controller = _controller.get();
    return showAgreementDialog(
        this,
        [controller] {
          if (controller) controller->setAgreed(true);
        },
        [this] { _openAgreement(); });
  };
  _form = new LoginForm(*_controller, std::move(actions));
  rightLayout->addWidget(_form, 0, Qt::AlignCenter);
  halves->addWidget(right, 1);

  // The bar is in no layout: it lies over both halves, so it needs raise(), its own geometry and
  // an explicit show() in case the page is already visible.
  _titleBar = new MyTitleBar(TitleBarButtons{.minimise = true, .maximise = false, .close = true}, this);
  _titleBar->setFixedHeight(kLoginTitleBarHeight);
  _titleBar->setGeometry(0, 0, width(), kLoginTitleBarHeight);
  _titleBar->raise();
  _titleBar->show();
}

void LoginPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes can arrive before _buildContent has made the bar.
  if (_titleBar != nullptr) _titleBar->setGeometry(0, 0, width(), kLoginTitleBarHeight);
}

void LoginPage::_openAgreement() {
  if (_deps.openAgreement) {
    _deps.openAgreement(this);
    return;
  }
  openHelpDocument(this, _deps.cloud, QString::fromLatin1(kUserAgreementDocId));
}

QCoro::Task<std::optional<PhotogSimple>> LoginPage::chooseAccount(QList<PhotogSimple> accounts) {
  return showSelectPhotogAccountDialog(this, std::move(accounts), _network);
}
