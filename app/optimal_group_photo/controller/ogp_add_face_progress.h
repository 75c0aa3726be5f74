// The progress of one run that adds faces in a drawn region: a fraction, a message and whether it still
// runs. Listeners hear every change; closing happens once.
#pragma once

#include <QObject>
#include <QString>

#include "app_export.h"

class APP_EXPORT OgpAddFaceProgress : public QObject {
  Q_OBJECT

 public:
  OgpAddFaceProgress() = default;

  double fraction() const { return _fraction; }
  const QString& text() const { return _text; }
  bool running() const { return _running; }

  // The fraction is clamped into 0..1. Nothing once closed.
  void set(double fraction, const QString& text);
  // (1, message, not running), once; later closings do nothing.
  void close(const QString& message);

 Q_SIGNALS:
  void changed();

 private:
  double _fraction = 0.05;
  QString _text = QStringLiteral("准备中…");
  bool _running = true;
};
