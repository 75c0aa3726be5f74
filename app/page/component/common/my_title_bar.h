// The title-bar row of the app's frameless windows and dialogs. Window mode: a drag strip that moves the
// window, then the window buttons asked for (minimise, maximise/restore, close the window). Dialog mode:
// only a close button, half transparent until hovered, that calls the close handler or closes the dialog
// that holds the bar.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

class QToolButton;

struct TitleBarButtons {
  bool minimise = true;
  bool maximise = false;
  bool close = true;
};

class APP_EXPORT MyTitleBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDragStripHeight = 40;

  // Window mode.
  explicit MyTitleBar(TitleBarButtons buttons, QWidget* parent = nullptr);
  // Dialog mode: `onClose` empty closes the enclosing dialog.
  static MyTitleBar* forDialog(std::function<void()> onClose, QWidget* parent = nullptr);

  QToolButton* minimiseButton() const { return _minimise; }
  QToolButton* maximiseButton() const { return _maximise; }
  QToolButton* closeButton() const { return _close; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  MyTitleBar(std::function<void()> onClose, QWidget* parent);
  void _toggleMaximised();

  bool _dialogMode = false;
  std::function<void()> _onClose;
  QToolButton* _minimise = nullptr;
  QToolButton* _maximise = nullptr;
  QToolButton* _close = nullptr;
};
