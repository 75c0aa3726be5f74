// A button that, while busy, shows a small turning ring beside its busy text (or, with no busy text, the ring
// alone in place of its label and icon) and takes no clicks.
#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

#include "app_export.h"

class ProgressRing;

inline constexpr int kPtBusyRingSide = 16;

class APP_EXPORT PtBusyButton : public QPushButton {
  Q_OBJECT

 public:
  PtBusyButton(QString idleText, QString busyText, QWidget* parent = nullptr);

  void setIdleIcon(const QIcon& icon);
  // Busy: the busy text, no icon, the ring shown and the button disabled; idle: the label back and enabled
  // as `enabledWhenIdle` says.
  void setBusy(bool busy, bool enabledWhenIdle = true);
  bool busy() const { return _busy; }
  ProgressRing* ring() const { return _ring; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeRing();

  QString _idleText;
  QString _busyText;
  QIcon _idleIcon;
  bool _busy = false;
  ProgressRing* _ring = nullptr;
};
