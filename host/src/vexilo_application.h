// The application object: an exception that escapes an event handler is reported as a crash and the
// event counts as not handled, instead of unwinding through Qt's event loop.
#pragma once

#include <QApplication>

// The application's name: the user's data, settings and cache folders are named after it.
inline constexpr char kVexiloApplicationName[] = "vexilo_ai";

class VexiloApplication final : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override;
};
