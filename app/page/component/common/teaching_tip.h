// A hint bubble pointing at a control: title, text and a close button, placed below the target (above it
// when there is no room below) inside the target's window. It stays until closed.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app_export.h"

class QToolButton;

class APP_EXPORT TeachingTip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kArrowSize = 8;
  static constexpr int kWidth = 280;

  // Shows a tip for `target`; nullptr without a target.
  static QPointer<TeachingTip> showFor(QWidget* target, const QString& title, const QString& text);

  bool pointsDown() const { return _pointsDown; }  // true when placed above the target
  QToolButton* closeButton() const { return _close; }

 Q_SIGNALS:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TeachingTip(QWidget* target, const QString& title, const QString& text);
  void _place();
  void _dismiss();

  QPointer<QWidget> _target;
  bool _pointsDown = false;
  QToolButton* _close = nullptr;
};
