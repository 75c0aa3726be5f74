// A modal dialog inside the app's window: a barrier over the whole window holding one dialog view, which
// sits centred until the user drags it. A button, Escape or a click on the barrier closes it and hands a
// result to whoever awaits it. Dialogs stack: a later one lies over an earlier one.
#pragma once

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"

// The value a dialog was closed with; none when it was dismissed (Escape, barrier, closed without value).
using DialogResult = std::optional<QVariant>;

struct DialogOptions {
  QColor barrierColor = QColor(0, 0, 0, 204);  // black at 80% opacity
  bool barrierDismissible = false;
  bool dismissWithEsc = true;
  bool draggable = false;  // the user can move the dialog view by dragging it
};

class MyFloatingDialog;
struct DialogOutcome;

class APP_EXPORT DialogRoute : public QWidget {
  Q_OBJECT

 public:
  ~DialogRoute() override;

  // Opens `content` over the window of `context`; nullptr when there is no context.
  static QPointer<DialogRoute> open(QWidget* context, std::unique_ptr<QWidget> content, DialogOptions options = {});
  // The dialog that holds `widget` (the widget itself or one of its ancestors), or nullptr.
  static DialogRoute* of(const QWidget* widget);
  // Closes the dialog that holds `widget` with `result`; false when the widget lies in no dialog.
  static bool finishOf(const QWidget* widget, DialogResult result = std::nullopt);

  // Closes the dialog with `result`; later calls are ignored. The route deletes itself afterwards.
  void finish(DialogResult result = std::nullopt);
  bool isFinished() const;
  const DialogOptions& options() const { return _options; }
  QWidget* content() const;
  MyFloatingDialog* placement() const { return _placement; }

  // Completes with the result once the dialog has closed, also when it goes away with its window.
  QCoro::Task<DialogResult> waitFinished();

 Q_SIGNALS:
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DialogRoute(QWidget* window, std::unique_ptr<QWidget> content, DialogOptions options);

  DialogOptions _options;
  MyFloatingDialog* _placement = nullptr;  // owned as a child
  std::shared_ptr<DialogOutcome> _outcome;
};

// Shows `content` as a modal dialog over the window of `context` and completes with the value it is
// closed with (none when dismissed, or at once when there is no context).
APP_EXPORT QCoro::Task<DialogResult> showMyDialog(QWidget* context, std::unique_ptr<QWidget> content,
                                                  DialogOptions options = {});
