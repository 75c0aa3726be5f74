// A value from 0 to 1 that runs forward or back over a fixed full duration on Qt's animation framework,
// starting from wherever it stands, and reports when it reaches either end. Its value is linear; readers
// apply their easing curve.
#pragma once

#include <QObject>

#include "app_export.h"

class QVariantAnimation;

enum class OgpAnimationStatus { dismissed, forward, reverse, completed };

class APP_EXPORT OgpProgressAnimation : public QObject {
  Q_OBJECT

 public:
  OgpProgressAnimation(int fullDurationMs, QObject* parent = nullptr);

  double value() const { return _value; }
  OgpAnimationStatus status() const { return _status; }
  bool isRunning() const;
  int fullDurationMs() const { return _fullDurationMs; }

  // Towards 1 (or 0) in the share of the full duration that is left; at the end already, nothing happens.
  void forward();
  void reverse();
  // Stops and stands at `value`; reaching an end reports it.
  void setValue(double value);
  void reset() { setValue(0); }
  // Ends a running run at once, as if its time had passed.
  void jumpToEnd();

 Q_SIGNALS:
  void ticked();
  void statusChanged(OgpAnimationStatus status);

 private:
  void _runTo(double target, OgpAnimationStatus running);
  void _setStatus(OgpAnimationStatus status);
  void _settle();

  int _fullDurationMs;
  double _value = 0;
  OgpAnimationStatus _status = OgpAnimationStatus::dismissed;
  QVariantAnimation* _run = nullptr;
};
