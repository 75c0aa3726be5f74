// Keys the user types while a file chooser is opening. From the moment a chooser is asked for, keys that
// reach any other window of the app are held rather than acted on there (a shortcut of the window behind
// would fire, or the text would land in one of its fields and be lost to the chooser); once the chooser's
// name field is given and has the focus of the active window, the held keys are replayed into it in order,
// and later keys that still reach another window (the window manager has not yet moved the focus) go there
// too. Return, Enter, Escape and
// Tab are dropped, never replayed: a chooser is accepted or left only on what the user sees in it. While the
// chooser is open the other windows take no clicks either: it stands in for Qt's modal blocking, which drops
// the keys the window system still sends to the window behind until the focus has moved.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

#include "app_export.h"

class QKeyEvent;
class QLineEdit;
class QWidget;

class APP_EXPORT ChooserTypeAhead final : public QObject {
  Q_OBJECT

 public:
  // Watches the application's key events for as long as it lives.
  ChooserTypeAhead();
  ~ChooserTypeAhead() override;

  // The chooser is on screen: `field` takes the keyboard focus and every held key.
  void deliverTo(QWidget& chooser, QLineEdit& field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool _inChooser(const QWidget& widget) const;
  bool _fieldFocused() const;
  void _replayWhenFocused();
  void _pass(const QKeyEvent& key);

  std::vector<std::unique_ptr<QKeyEvent>> _held;
  QPointer<QWidget> _chooser;
  QPointer<QLineEdit> _field;
  bool _passing = false;  // a key being handed to the field, which goes there unheld
};
