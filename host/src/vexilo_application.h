// The application object. An exception that escapes an event handler is a fault: it is logged and reported
// as a crash, the user is told in the window it happened in, the observer is told, and the event counts as
// not handled instead of unwinding through Qt's event loop.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>

// The application's name: the user's data, settings and cache folders are named after it.
inline constexpr char kVexiloApplicationName[] = "vexilo_ai";

class VexiloApplication final : public QApplication {
 public:
  // The exception's text and the event it escaped from.
  using EventFaultObserver = std::function<void(const QString& what, const QString& where)>;

  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override;
  // Told of every fault after the user; the test programs fail the running test in it.
  void setEventFaultObserver(EventFaultObserver observer) { _faultObserver = std::move(observer); }

 private:
  EventFaultObserver _faultObserver;
};
