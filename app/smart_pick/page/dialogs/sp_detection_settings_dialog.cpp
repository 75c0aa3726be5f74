/*
 * Puts the settings form and two actions into a dialog and runs the confirming as a coroutine
 * handed to _tasks. _onConfirm() goes through the form's check, a comparison with the settings the
 * dialog was opened with, a question and the detail controller's re-run, and can end at any of the
 * first three.
 */
#include "smart_pick/page/dialogs/sp_detection_settings_dialog.h"

#include <QPushButton>
#include <QScrollArea>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_dialogs.h"
#include "routes/service_registry.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/page/dialogs/sp_settings_form.h"

namespace {

constexpr int kBodyWidth = 480;
constexpr int kBodyHeight = 520;

// The form in a box of at most 480 × 520 that scrolls without showing its bars.
std::unique_ptr<QWidget> scrollingBody(QWidget* form) {
  auto scroll = std::make_unique<QScrollArea>();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumSize(kBodyWidth, kBodyHeight);
  // The minimum follows the form up to the cap: a hint of 400 asks for 400, one of 700 for 520,
  // and the rest is reached by scrolling.
  scroll->setMinimumHeight(std::min(kBodyHeight, form->sizeHint().height()));
  scroll->setWidget(form);
  return scroll;
}

}  // namespace

SpProjectDetectionSettingsDialog::SpProjectDetectionSettingsDialog(SpDetectionSettingsDialogDeps deps,
                                                                   SpSmartPickSettings current, QWidget* parent)
    : ContentDialog(parent), _deps(std::move(deps)), _current(std::move(current)) {
  // _onConfirm() dereferences the view, so a missing one is filled in before anything can be
  // pressed.
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this);
  setTitle(QStringLiteral("检测设置"), 20);
  setBounds(kMaxWidth, kMaxHeight);
  _form = new SpSmartPickSettingsForm(_current, _deps.clock ? _deps.clock : systemAppClock());
  setBody(scrollingBody(_form));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, [this] { _tasks.keep(_onConfirm()); });
}

QCoro::Task<> SpProjectDetectionSettingsDialog::_onConfirm() {
  QPointer<SpProjectDetectionSettingsDialog> self = this;
  if (!_form->validate(*_deps.view)) co_return;
  // A snapshot in the coroutine's frame: it stays as it was at the press through both waits below.
  const SpSmartPickSettings result = _form->buildResult();
  if (result.equalsSettings(_current)) {
    DialogRoute::finishOf(this);
    co_return;
  }
  ConfirmDialogOptions question;
  question.content =
      QStringLiteral("保存后将清除本项目中所有照片的问题标记（含手工与 AI），并按新设置重新开始 AI 挑图。是否继续？");
  question.cancelText = QStringLiteral("取消");
  const bool yes = co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("确认更改检测设置"), std::move(question));
  // The dialog may have been destroyed during the wait, and members such as _deps may be read only
  // while `self` is set.
  if (!yes || !self) co_return;
  QPointer<SpProjectDetailController> controller =
      _deps.registry ? _deps.registry->find<SpProjectDetailController>(_deps.tag) : nullptr;
  if (controller) co_await controller->applyDetectionSettingsAndReanalyze(_deps.context, result);
  // The re-run is a second wait, so the guard is tested again before the dialog is touched.
  if (self) DialogRoute::finishOf(self);
}

void showSpProjectDetectionSettingsDialog(QWidget* context, const SpSmartPickSettings& current,
                                          SpDetectionSettingsDialogDeps deps) {
  DialogRoute::open(context, std::make_unique<SpProjectDetectionSettingsDialog>(std::move(deps), current));
}
