/*
 * Builds the confirmation and alert dialogs from a shared frame and runs them as coroutines that
 * suspend until the dialog has closed. Both public confirmation calls go through one private
 * coroutine: one passes a handler and drops the answer, the other passes none and returns it.
 * Buttons and the Enter key end a dialog through its DialogRoute, and a marker value in the
 * route's result tells a confirmation from every other way of closing.
 */
#include "page/component/common/view_util_dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/drag_to_move_area.h"

namespace {

// The route result that means yes; it is set in one place and compared after the wait.
const QString kConfirmed = QStringLiteral("confirm");

std::unique_ptr<QPushButton> dialogButton(const QString& text, const char* styleName, int height) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(styleName);
  button->setFixedHeight(height);
  button->setFocusPolicy(Qt::NoFocus);  // Enter belongs to the dialog, not to a focused button
  button->setCursor(Qt::PointingHandCursor);
  QFont font = button->font();
  font.setPixelSize(15);
  button->setFont(font);
  return button;
}

// Watches the dialog's key presses; `onEnter` decides what an Enter does.
class EnterKeyListener final : public QObject {
 public:
  // Being the dialog's child, the listener lives as long as the dialog and needs no other owner.
  EnterKeyListener(QWidget* dialog, std::function<bool(const QKeyEvent&)> onKey)
      : QObject(dialog), _onKey(std::move(onKey)) {
    dialog->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    // True from the callback consumes the key; false lets the dialog handle it as usual.
    return _onKey(*static_cast<QKeyEvent*>(event));
  }

 private:
  std::function<bool(const QKeyEvent&)> _onKey;
};

// Enter (either key) without Ctrl, Meta or Alt; Shift does not block it.
bool isPlainEnter(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  return (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) == 0;
}

std::unique_ptr<ContentDialog> dialogFrame(const QString& title, int titleSize, int maxWidth,
                                           std::optional<int> maxHeight) {
  auto dialog = std::make_unique<ContentDialog>();
  dialog->setTitle(title, titleSize);
  dialog->setBounds(maxWidth, maxHeight);
  // Takes the bare pointer and leaves the ownership with the unique_ptr that is returned.
  MyDragToMoveArea::install(dialog.get());
  return dialog;
}

DialogOptions barrierDismissibleDialog() {
  DialogOptions options;
  options.barrierDismissible = true;
  return options;
}

}  // namespace

QCoro::Task<> ViewUtilDialogs::showConfirmDialog(QWidget* context, std::function<void()> onConfirm,
                                                 const QString& title, ConfirmDialogOptions options) {
  QCoro::Task<bool> asking = showConfirmDialogFor(context, std::move(onConfirm), title, std::move(options));
  // Passes on only the completion; the yes or no is dropped.
  co_await std::move(asking);
}

QCoro::Task<bool> ViewUtilDialogs::askConfirmation(QWidget* context, const QString& title, ConfirmDialogOptions options) {
  // No handler: the caller acts on the returned answer instead.
  QCoro::Task<bool> asking = showConfirmDialogFor(context, nullptr, title, std::move(options));
  co_return co_await std::move(asking);
}

QCoro::Task<bool> ViewUtilDialogs::showConfirmDialogFor(QWidget* context, std::function<void()> onConfirm,
                                                        const QString& title, ConfirmDialogOptions options) {
  const int maxWidth = options.maxWidth.value_or(kDialogMaxWidth);
  // A width of its own lifts the height limit: 500 gives 500 wide and any height, none gives 368 ×
  // 756.
  const std::optional<int> maxHeight = options.maxWidth ? std::nullopt : std::optional<int>(kDialogMaxHeight);
  auto dialog = dialogFrame(title, options.titleSize, maxWidth, maxHeight);
  // A ready-made widget wins over the text and is moved out of the options; with neither, no body
  // is set.
  if (options.contentWidget) {
    dialog->setBody(std::move(options.contentWidget));
  } else if (!options.content.isEmpty()) {
    dialog->setBodyText(options.content);
  }
  // The dialog itself is moved into the call that shows it, so the handlers below keep this plain
  // pointer. They are tied to the view as their context or parent and go with it.
  ContentDialog* view = dialog.get();
  // The dialog closes first, then the handler runs, without being awaited. A std::function, not a bare
  // lambda: the coroutine frame keeps it (GCC's -Wsubobject-linkage in unity batches).
  const std::function<void()> confirm = [view, onConfirm] {
    DialogRoute* route = DialogRoute::of(view);
    if (route == nullptr || route->isFinished()) return;  // a second Enter before the dialog is gone
    // The route must be finished before the handler is called: the check above then turns away a
    // repeated trigger, even one that arrives while the handler is running.
    route->finish(QVariant(kConfirmed));
    if (onConfirm) onConfirm();
  };

  // A notice without a cancel text has its one button alone, not beside an empty one.
  if (!options.cancelText.isEmpty()) {
    auto cancel = dialogButton(options.cancelText, app_style_names::kPlainButton, 40);
    // Finishes without the marker, so the answer comes out as false.
    QObject::connect(cancel.get(), &QPushButton::clicked, view, [view] { DialogRoute::finishOf(view); });
    dialog->addAction(std::move(cancel));
  }
  auto confirmButton = dialogButton(options.confirmText, app_style_names::kFilledButton, 38);
  QObject::connect(confirmButton.get(), &QPushButton::clicked, view, confirm);
  dialog->addAction(std::move(confirmButton));
  // Enter and the button share one closure and so the same guard: pressing both still runs the
  // handler once. Other keys return false and stay available, Escape among them.
  new EnterKeyListener(view, [confirm](const QKeyEvent& key) {
    if (!isPlainEnter(key)) return false;
    confirm();
    return true;
  });

  const DialogResult result = co_await showMyDialog(context, std::move(dialog), barrierDismissibleDialog());
  // The result is optional, so it is tested before being read; closing without a result counts as
  // no.
  co_return result && *result == QVariant(kConfirmed);
}

QCoro::Task<> ViewUtilDialogs::showAlertDialog(QWidget* context, const QString& message) {
  auto dialog = dialogFrame(QStringLiteral("尺寸不符合要求"), 20, kDialogMaxWidth, kDialogMaxHeight);
  dialog->setBodyText(message);
  ContentDialog* view = dialog.get();
  auto ok = dialogButton(QStringLiteral("知道了"), app_style_names::kFilledButton, 38);
  ok->setFixedWidth(160);
  QObject::connect(ok.get(), &QPushButton::clicked, view, [view] { DialogRoute::finishOf(view); });
  auto row = std::make_unique<QWidget>();
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  // The layout belongs to the row widget, which becomes the button's parent and owner. The
  // stretches on both sides centre the 160 px button.
  layout->addWidget(ok.release());
  layout->addStretch();
  dialog->addAction(std::move(row));
  // The main Enter key closes it; the keypad's Enter does not.
  new EnterKeyListener(view, [view](const QKeyEvent& key) {
    // Modifiers are not looked at here, unlike in the confirmation.
    if (key.key() != Qt::Key_Return) return false;
    DialogRoute::finishOf(view);
    return true;
  });

  co_await showMyDialog(context, std::move(dialog), barrierDismissibleDialog());
}
