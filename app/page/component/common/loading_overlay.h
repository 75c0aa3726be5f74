// The loading overlay's view: a modal barrier, black at 80%, over the whole window with a progress dialog
// in the middle. It takes the keyboard focus and gives it back, when it hides, to the widget that had it, so
// that the keys of a dialog under it work on; Escape calls onEscape and goes no further.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"

class RunnerProgressDialog;

class APP_EXPORT LoadingOverlay : public QWidget {
  Q_OBJECT

 public:
  LoadingOverlay(QWidget* window, std::function<void()> onEscape);

  // Shows the message and progress, with a cancel row calling onCancel when it is set.
  void rebuild(const QString& message, std::optional<double> progress, std::function<void()> onCancel);
  RunnerProgressDialog* dialog() const { return _dialog; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _centreDialog();

  std::function<void()> _onEscape;
  std::function<void()> _onCancel;
  RunnerProgressDialog* _dialog = nullptr;
  // The window's focus widget before the overlay took the focus; it may go meanwhile.
  QPointer<QWidget> _focusBefore;
};
