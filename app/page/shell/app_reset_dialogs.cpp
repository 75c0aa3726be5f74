/*
 * Takes the user from a typed confirmation through the running reset to a restart prompt, each
 * step a coroutine that waits for its dialog to close. Confirmation and reset are separate calls,
 * so the caller has to ask first and open the progress dialog only on a true answer. While the
 * reset runs, its reports land in the progress view's fields, and one rebuild step copies those
 * fields into the visible dialog. A widget can be destroyed during a wait, so later code checks a
 * QPointer before using it.
 */
#include "page/shell/app_reset_dialogs.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "controller/app_exit.h"
#include "page/component/common/app_style.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/runner_progress_dialog.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/shell/shell_widgets.h"
#include "service/error_format.h"

namespace {

constexpr int kConfirmMaxWidth = 560;
constexpr int kProgressMaxWidth = 220;
const QString kPreparing = QStringLiteral("准备重置…");
const QString kDoneMessage = QStringLiteral("重置完成，请立即重启应用");
const QString kFailedMessage = QStringLiteral("重置失败");

// Turns off only the click outside. The progress dialog has to switch off Esc separately.
DialogOptions notBarrierDismissible() {
  DialogOptions options;
  options.barrierDismissible = false;
  return options;
}

// Restarts the app; when the new process cannot start, the app goes on and says why.
void restartNow(QWidget* context, AppExit& exit) {
  const std::expected<void, QString> restarted = exit.restartApp();
  if (restarted) return;
  qWarning().noquote() << "[RESET] restart failed:" << restarted.error();
  OverlayViewUtil view(context);
  InfoBarOptions options;
  options.content = QStringLiteral("重启失败\n") + restarted.error();
  view.showInfoBar(options);
}

// `text` is taken by value so that it lives in the coroutine frame; a reference to the callers'
// temporary strings would dangle after the first suspension. `exit` is held by reference and must
// outlive the dialog.
QCoro::Task<> showRestartDialog(QWidget* context, AppExit& exit, QString text, bool offerLater) {
  auto dialog = std::make_unique<ContentDialog>();
  dialog->setTitle(QStringLiteral("需要重启"));
  dialog->setBounds(ViewUtilDialogs::kDialogMaxWidth, ViewUtilDialogs::kDialogMaxHeight);
  dialog->setBodyText(text);
  // Taken before the dialog is moved away, for use in the click handlers. It is also their context
  // object, so the connections end with the dialog.
  ContentDialog* view = dialog.get();
  if (offerLater) {
    QPushButton* later = shell_widgets::addDialogButton(*dialog, QStringLiteral("稍后重启"), false);
    QObject::connect(later, &QPushButton::clicked, view, [view] { DialogRoute::finishOf(view); });
  }
  QPushButton* now = shell_widgets::addDialogButton(*dialog, QStringLiteral("立即重启"), true);
  // A failed restart is reported after this dialog has finished, so the handler keeps the window
  // behind it instead.
  QPointer<QWidget> window = context != nullptr ? context->window() : nullptr;
  QObject::connect(now, &QPushButton::clicked, view, [view, window, &exit] {
    DialogRoute::finishOf(view);
    restartNow(window, exit);
  });
  co_await showMyDialog(context, std::move(dialog), notBarrierDismissible());
}

}  // namespace

// Spaces around the word are accepted: " 重置软件 " passes, while "重置" or "重置 软件" does not.
bool appResetCanConfirm(const QString& typed) { return typed.trimmed() == QString::fromUtf16(kAppResetConfirmWord); }

AppResetConfirmView::AppResetConfirmView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* warning = new QLabel(QStringLiteral(
      "将永久删除本机全部本地数据与配置，包括项目、数据库、缓存及登录状态。此操作不可撤销，完成后将强制重启应用。"));
  warning->setObjectName(QStringLiteral("resetWarning"));
  warning->setWordWrap(true);
  warning->setStyleSheet(QStringLiteral("#resetWarning { border: 1px solid #FF4D4F; background: rgba(255,77,79,40); "
                                        "color: #FF7875; border-radius: 6px; padding: 12px; }"));
  layout->addWidget(warning);
  layout->addWidget(new QLabel(QStringLiteral("请输入「重置软件」以确认")));
  _field = new QLineEdit;
  _field->setFixedHeight(40);
  layout->addWidget(_field);
  setFocusProxy(_field);

  auto* buttons = new QHBoxLayout;
  _cancel = shell_widgets::dialogButton(QStringLiteral("取消"), false);
  _confirm = shell_widgets::dialogButton(QStringLiteral("开始重置"), true);
  buttons->addWidget(_cancel, 1);
  buttons->addWidget(_confirm, 1);
  layout->addLayout(buttons);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, false); });
  connect(_confirm, &QPushButton::clicked, this, [this] {
    // Checks the text again at the moment of the click, so the answer true does not depend on the
    // button's enabled state alone.
    if (appResetCanConfirm(_field->text())) DialogRoute::finishOf(this, true);
  });
  const auto update = [this](const QString& text) { _confirm->setEnabled(appResetCanConfirm(text)); };
  connect(_field, &QLineEdit::textChanged, this, update);
  // textChanged fires only on a change, so the button's first state has to be set by hand.
  update(QString());
}

AppResetProgressView::AppResetProgressView(AppResetDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)), _message(kPreparing) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RunnerProgressDialogOptions options;
  options.progress = 0;
  options.message = _message;
  options.maxWidth = kProgressMaxWidth;
  _dialog = new RunnerProgressDialog(options);
  layout->addWidget(_dialog);
  setMaximumWidth(kProgressMaxWidth);
  _rebuild();
}

AppResetProgressView::~AppResetProgressView() = default;

// Call it once, after the dialog is shown: each call runs the reset anew. The task is dropped, so
// _runReset has to handle failures itself; nobody awaits it.
void AppResetProgressView::start() { _runReset(); }

void AppResetProgressView::_onReport(double progress, const QString& message) {
  _progress = progress;
  _message = message;
  _rebuild();
}

QCoro::Task<> AppResetProgressView::_runReset() {
  QPointer<AppResetProgressView> self(this);
  // The copy lives in the coroutine frame, so the function object survives even when the view and
  // its _deps are destroyed during the reset.
  AppResetRunner runReset = _deps.runReset;
  // Holding the failure here lets success and failure pass through the same check of `self` below
  // before a member is touched.
  std::optional<QString> failure;
  try {
    const AppDataResetService::Progress report = [self](double progress, const QString& message) {
      if (self) self->_onReport(progress, message);
    };
    QCoro::Task<> running = runReset(report);
    co_await std::move(running);
  } catch (const std::exception& error) {
    failure = formatUserError(error);
  }
  if (!self) co_return;  // closed meanwhile: the reset ran to its end without a dialog
  if (failure) {
    _failed = true;
    _errorText = *failure;
    _message = kFailedMessage;
    _rebuild();
    co_return;
  }
  // Set before the rebuild, which then drops the cancel button. Progress is forced to 1, so the
  // bar ends full even if the last report was 0.9.
  _done = true;
  _progress = 1;
  _message = kDoneMessage;
  _rebuild();
  // The answer true is what makes showAppResetProgressDialog go on to the restart prompt. The
  // delay leaves the final message on screen for a moment.
  _closeTimer = _deps.clock->singleShot(kCloseDelayMs, [self] {
    if (self) DialogRoute::finishOf(self, true);
  });
}

// Draws one of three states from the fields: running has a disabled cancel button, done has no
// button, and failed has a close button and the error text. Callers must set the fields first.
void AppResetProgressView::_rebuild() {
  if (_failed) {
    _dialog->setProgress(std::nullopt);
    _dialog->setMessage(_message + QLatin1Char('\n') + _errorText);
  } else {
    // Keeps reports within 0 to 1: 1.2 is shown as 1.0 and -0.1 as 0.
    _dialog->setProgress(std::max(0.0, std::min(1.0, _progress)));
    _dialog->setMessage(_message);
  }
  std::vector<std::unique_ptr<QWidget>> actions;
  if (_failed) {
    // Passes no answer, unlike the close timer, which passes true to bring up the restart prompt.
    actions.push_back(RunnerProgressDialog::dismissButton([this] { DialogRoute::finishOf(this); }, QStringLiteral("关闭")));
  } else if (!_done) {
    actions.push_back(RunnerProgressDialog::disabledCancelButton());
  }
  _dialog->setActions(std::move(actions));
  Q_EMIT changed();
}

QCoro::Task<bool> showAppResetConfirmDialog(QWidget* context) {
  auto dialog = std::make_unique<ContentDialog>();
  dialog->setTitle(QStringLiteral("确认重置软件"));
  dialog->setBounds(kConfirmMaxWidth, std::nullopt);
  auto body = std::make_unique<AppResetConfirmView>();
  AppResetConfirmView* view = body.get();
  dialog->setBody(std::move(body));
  QPointer<QLineEdit> field = view->field();
  // QCoro tasks start running when called, so the dialog is opened here and awaited further down.
  // Awaiting it at once would delay the focus call until the dialog had closed.
  QCoro::Task<DialogResult> shown = showMyDialog(context, std::move(dialog), notBarrierDismissible());
  if (field) field->setFocus();
  const DialogResult result = co_await std::move(shown);
  // A dialog closed without an answer counts as a refusal, just like "取消".
  co_return result && result->toBool();
}

QCoro::Task<> showAppResetProgressDialog(QWidget* context, AppResetDeps deps) {
  // Read before `deps` is moved into the view, because the restart prompt needs it after the view
  // has gone.
  AppExit* exit = deps.exit;
  auto view = std::make_unique<AppResetProgressView>(std::move(deps));
  AppResetProgressView* progress = view.get();
  QPointer<QWidget> window = context != nullptr ? context->window() : nullptr;
  DialogOptions options = notBarrierDismissible();
  options.dismissWithEsc = false;  // the reset must not lose its dialog while it runs
  QPointer<AppResetProgressView> started(progress);
  QCoro::Task<DialogResult> shown = showMyDialog(context, std::move(view), options);
  // Started only once the dialog has been opened, so that even a reset that ends at once has a
  // dialog to finish. The QPointer covers a view already destroyed by then.
  if (started) started->start();
  const DialogResult result = co_await std::move(shown);
  if (result && result->toBool() && window && exit != nullptr) co_await showRestartAfterResetDialog(window, *exit);
}

// Not a coroutine itself: it hands on the task of showRestartDialog, whose frame owns the text.
// There is no "稍后重启" button.
QCoro::Task<> showRestartAfterResetDialog(QWidget* context, AppExit& exit) {
  return showRestartDialog(context, exit, QStringLiteral("软件已重置，必须重启应用后才能继续使用。"), false);
}

QCoro::Task<> showRestartRequiredDialog(QWidget* context, AppExit& exit) {
  return showRestartDialog(context, exit, QStringLiteral("性能设置已保存，重启应用后生效。"), true);
}
