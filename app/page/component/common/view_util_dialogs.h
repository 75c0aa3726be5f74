// The app's standard questions and notices: a two-button confirmation and a one-button alert, both modal
// over the window of the given context, closed by their buttons, Escape or a click on the barrier.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

struct ConfirmDialogOptions {
  QString content;                        // body text, used when no contentWidget is given
  std::unique_ptr<QWidget> contentWidget;  // a ready-made body
  QString confirmText = QStringLiteral("确定");
  QString cancelText = QStringLiteral("再想想");  // empty: no cancel button
  std::optional<int> maxWidth;  // replaces the 368 × 756 bounds by this width alone
  int titleSize = 24;
};

class APP_EXPORT ViewUtilDialogs {
 public:
  static constexpr int kDialogMaxWidth = 368;
  static constexpr int kDialogMaxHeight = 756;

  // Completes when the dialog has closed; `onConfirm` runs (not awaited) only when the user confirmed by
  // the confirm button or Enter (not with Ctrl, Meta or Alt held).
  static QCoro::Task<> showConfirmDialog(QWidget* context, std::function<void()> onConfirm, const QString& title,
                                         ConfirmDialogOptions options = {});
  // The same dialog for callers that go on after it: completes when it has closed, true when the user
  // confirmed. (`onConfirm` above runs only after an awaiting caller has resumed, so it cannot tell it.)
  static QCoro::Task<bool> askConfirmation(QWidget* context, const QString& title, ConfirmDialogOptions options = {});
  // "尺寸不符合要求" with the message and one "知道了" button; Enter closes it too.
  static QCoro::Task<> showAlertDialog(QWidget* context, const QString& message);

 private:
  static QCoro::Task<bool> showConfirmDialogFor(QWidget* context, std::function<void()> onConfirm,
                                                const QString& title, ConfirmDialogOptions options);
};
